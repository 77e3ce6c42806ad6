// Makes the data files the first-paint probe starts Tavolin on: a new file with the delivered catalogue
// and N horses, left as the program leaves it at the end of a day (ages brought up to date yesterday), so
// that the probe's run is the first start of the next day.
//
//   firstpaint_makestable FILE HORSES
#include "core/clock.h"
#include "core/dates.h"
#include "core/store/database.h"
#include "core/store/refresh.h"
#include "core/store/schema.h"
#include "support/testsupport.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace tavolin;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: firstpaint_makestable FILE HORSES\n");
        return 2;
    }
    const int horses = std::atoi(argv[2]);
    std::unique_ptr<Database> db = openStore(argv[1], [](Database&) {});
    {
        Transaction transaction(*db);
        for (int i = 0; i < horses; ++i)
            test::addHorse(*db, {.name = "말" + std::to_string(i),
                                 .number = std::to_string(i + 1),
                                 .birth = (i % 3 == 0) ? "2024-06-15" : "2012-03-01",
                                 .status = i % 6,
                                 .foaling = (i % 6 == 4) ? "2026-10-01" : "9999-01-01",
                                 .ration = "0/5;3/2.5;7/1;"});
        transaction.commit();
    }
    const std::chrono::sys_days yesterday = std::chrono::sys_days(today()) - std::chrono::days(1);
    refreshHorseAges(*db, std::chrono::year_month_day(yesterday));
    return 0;
}
