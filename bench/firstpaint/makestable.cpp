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
    test::addSampleHorses(*db, horses);
    const std::chrono::sys_days yesterday = std::chrono::sys_days(today()) - std::chrono::days(1);
    refreshHorseAges(*db, std::chrono::year_month_day(yesterday));
    return 0;
}
