#pragma once
// What an engine provides behind Database and Statement. Only the store's own files include this.

#include "core/store/database.h"
#include "core/store/tables.h"
#include "core/store/value.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tavolin {

class StatementEngine {
public:
    virtual ~StatementEngine() = default;
    virtual void bind(int index, const Value& value) = 0;
    virtual bool step() = 0;
    virtual void reset() = 0;
    virtual int columnCount() const = 0;
    virtual std::string columnName(int index) const = 0;
    virtual Value column(int index) const = 0;
    virtual std::int64_t changes() const = 0;
};

class DatabaseEngine {
public:
    virtual ~DatabaseEngine() = default;
    virtual const std::string& location() const = 0;
    virtual SqlDialect dialect() const = 0;
    virtual void exec(std::string_view sql) = 0;
    virtual std::unique_ptr<StatementEngine> prepare(std::string_view sql) = 0;
    virtual bool inTransaction() const = 0;
    virtual bool isReadOnly() const = 0;
    virtual void verifyLocation() const = 0;
    // Undoes an open transaction or savepoint where no error can be reported any more (a scope left by
    // an exception).
    virtual void execQuietly(std::string_view sql) noexcept = 0;

    // Change notices from other connections (a server's LISTEN/NOTIFY). A data file has none: one program
    // at a time writes it, so the defaults listen to nothing.
    virtual void listenForChanges() {}
    virtual int changeNoticeSocket() const { return -1; }
    // The notices that arrived, without waiting; ChangeNotice::ownSession is left false.
    virtual std::vector<ChangeNotice> takeChangeNotices() { return {}; }
    virtual int sessionId() const { return 0; }
};

} // namespace tavolin
