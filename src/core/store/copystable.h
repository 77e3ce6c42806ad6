#pragma once
// Moving a whole stable from one database to another (a file to a server, a server to a file, a file to a
// file): every table of the layout, keys and key counters included, so that the copy reads exactly as the
// original did.

#include <cstdint>
#include <string>
#include <vector>

namespace tavolin {

class Database;

struct CopiedTable {
    std::string table;
    std::int64_t rows = 0;
};

struct StableCopy {
    // Empty when the copy was made; else why it was refused (a Korean sentence naming what the target
    // holds), and nothing was written.
    std::string refusal;
    std::vector<CopiedTable> tables; // rows copied per table, in copy order
};

// Copies every row of `from` into `to`, both at the current layout version, in one transaction on `to`:
// the target's delivered catalogue and help are replaced by the source's, every key is kept, the counts
// are checked against what was read, and each generated key's counter ends no lower than the source's (a
// key once handed out there is not handed out again). A target that holds a horse, a saved ration, a
// history or weight record, or a feed that is not the delivered catalogue's as delivered, is refused.
// `from` is only read. Throws StoreError (nothing written on the target).
StableCopy copyStable(Database& from, Database& to);

} // namespace tavolin
