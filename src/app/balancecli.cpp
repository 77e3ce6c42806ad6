#include "balancecli.h"
#include "commandline.h"

#include "core/balance/balanceinput.h"
#include "core/balance/rationbalancer.h"
#include "core/clock.h"
#include "core/horses/horseload.h"
#include "core/horses/horselookup.h"
#include "core/stable/stableoverview.h"
#include "core/store/database.h"
#include "core/store/schema.h"

#include <QFileInfo>

#include <memory>
#include <optional>

namespace tavolin {

int balanceRationCsv(const QString& databasePath, const QString& key, const QString& csvPath,
                     const QString& objective) {
    std::optional<BalanceObjective> chosen;
    if (objective == QStringLiteral("cost")) {
        chosen = BalanceObjective::LeastCost;
    } else if (objective == QStringLiteral("change")) {
        chosen = BalanceObjective::LeastChange;
    } else if (!objective.isEmpty()) {
        printError(QStringLiteral("--objective에는 cost(최소 비용)나 change(최소 변경)를 씁니다: %1")
                       .arg(objective));
        return 2;
    }
    if (dataFileMissing(databasePath)) {
        printError(QStringLiteral("데이터 파일이 없습니다: %1").arg(shownDatabase(databasePath)));
        return 1;
    }

    BalanceRequest request;
    BalanceResult result;
    try {
        auto file = openForReading(databasePath.toStdString());
        const std::unique_ptr<Database> copy = copyWithTodaysAges(*file);
        Database& db = *copy;
        const std::vector<FoundHorse> found = findHorseRecords(db, key.toStdString());
        if (found.size() > 1) {
            printError(QString::fromStdString(severalHorsesMessage(key.toStdString(), found)));
            return 1;
        }
        const std::optional<LoadedHorse> horse =
            found.empty() ? std::nullopt : loadHorse(db, found.front().id, today());
        if (!horse) {
            printError(
                QStringLiteral("'%1'(으)로 찾은 개체가 없습니다. 마명이나 마번을 확인하십시오.").arg(key));
            return 1;
        }
        std::vector<FeedRecord> catalogue = readFeedCatalogue(db);
        const HorseOnLoad loaded = horseOnLoad(*horse, StableCatalogue(catalogue));
        if (loaded.rationSlots.empty()) {
            printError(
                QStringLiteral("'%1'에 저장된 사양이 없어 자동 배합을 할 수 없습니다. 사양관리 화면에서 "
                               "사료를 고르고 [사양등록]한 뒤 다시 하십시오.")
                    .arg(key));
            return 1;
        }
        if (loaded.unreadEntries > 0)
            printError(QStringLiteral("저장된 사양 가운데 %1개 항목은 사료 목록에 없거나 읽을 수 없어 빼고 "
                                      "배합했습니다.")
                           .arg(loaded.unreadEntries));
        const AdequacyHorse adequacyHorse{loaded.checkWeightKg, horse->body.mealsPerDay, loaded.stage};
        request = balanceRequestFor(catalogue, loaded.rationSlots, {}, loaded.requirement, adequacyHorse);
        request.objective = chosen;
        result = balanceRation(request);
    } catch (const StoreError& error) {
        printError(cannotReadMessage(databasePath, QString::fromStdString(error.what())));
        return 1;
    }
    if (chosen == BalanceObjective::LeastCost && result.objective != BalanceObjective::LeastCost)
        printError(QStringLiteral("가격이 없는 사료가 있어 최소 비용 대신 최소 변경으로 배합했습니다."));

    const std::string csv = balanceCsv(request, result);
    return writeExportFile(csv, csvPath);
}

} // namespace tavolin
