#pragma once

#include "core/feeds/feedcatalogue.h"

#include <QWidget>

#include <array>
#include <optional>
#include <string>
#include <string_view>

class QButtonGroup;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tavolin {

// The editor of the feed window 사료입력: the feed box (search box Text1 with 검색, name box Text2, the
// three kind options) and under it the 21 nutrient boxes with dry matter, starch, price and daily maximum. It
// shows a looked-up feed, reads the boxes back for a write, and marks every nutrient box whose text would not
// be stored. The commands are the window's; their box sits beside the feed box (placeBeside).
class FeedEditor : public QWidget {
    Q_OBJECT

public:
    explicit FeedEditor(QWidget* parent = nullptr);

    // Puts `commands` to the right of the feed box, above the nutrient boxes.
    void placeBeside(QWidget* commands);

    QLineEdit* searchBox() const { return m_search; }
    QLineEdit* nameBox() const { return m_name; }
    // 검색 beside the search box, and 단가 저장 after the price box (shown only for a protected feed).
    QPushButton* findButton() const { return m_find; }
    QPushButton* savePriceButton() const { return m_savePrice; }
    // The last control of the editor in the tab order; the window's commands follow it.
    QWidget* lastInTabOrder() const;

    void chooseKind(int option);
    int chosenKind() const;
    // Empties the search, name and nutrient boxes, forgets the loaded feed and chooses roughage.
    void clear();
    // Shows `feed` in the boxes (a value not analysed as an empty box) and `name` in the name box; the
    // stored values are kept for the boxes the user leaves alone.
    void showFeed(const FeedRecord& feed, const QString& name);
    // Whether the boxes hold values a look-up loaded (and no clear since).
    bool holdsLoadedFeed() const { return m_loaded.has_value(); }
    // The record the last look-up showed and the counter it had, when its name is the trimmed `key` (the
    // record a 수정 of that key rewrites); empty otherwise.
    std::optional<LoadedFeed> loadedFeed(std::string_view key) const;
    // The record the last look-up showed, whatever the search box holds now.
    std::optional<LoadedFeed> shownFeed() const { return m_loadedFeed; }
    // Whether a box (the search box too) or the kind was changed by hand since the last look-up showed
    // its feed.
    bool editedSinceShown() const;

    // The editor read for writing; `keepLoaded` keeps the look-up's stored value in every nutrient box
    // the user has not edited since (see readNutrientBox).
    FeedEntry entry(bool keepLoaded) const;
    // Reads the dry matter, starch, price and daily maximum boxes into `entry`; false (after saying why and
    // putting the focus on the box) when one cannot be stored.
    bool readAddedBoxes(const QString& action, FeedEntry& entry, bool keepLoaded);
    // Refuses a write while a nutrient box does not hold a plain number: a message names the box.
    bool nutrientBoxesStorable(const QString& action);

private:
    QWidget* buildFeedBox();
    QWidget* buildNutrientBox();
    void orderTabs();
    // The nutrient boxes' texts, and the loaded value of every box the user has not edited since.
    std::array<std::string, 21> nutrientTexts() const;
    LoadedNutrients untouchedLoadedValues() const;
    // Marks every nutrient box whose text would not be stored, with what it is read as.
    void markNutrientBoxes();

    QGridLayout* m_layout = nullptr;
    QLineEdit* m_search = nullptr;
    QLineEdit* m_name = nullptr;
    std::array<QRadioButton*, 3> m_kinds{};
    QButtonGroup* m_kindGroup = nullptr;
    std::array<QLineEdit*, 21> m_nutrients{};
    std::array<QLineEdit*, 4> m_added{}; // 건물, 전분, 단가, 일일 최대
    QPushButton* m_find = nullptr;
    QPushButton* m_savePrice = nullptr;
    QLabel* m_boxNote = nullptr;
    // The nutrients of the record the last look-up loaded into the editor (slots as in the boxes); empty
    // once the editor is cleared.
    std::optional<std::array<double, 21>> m_loaded;
    // The added fields of that record, kept at full precision for boxes the user has not edited.
    std::array<std::optional<double>, 4> m_loadedAdded{};
    std::optional<LoadedFeed> m_loadedFeed;
    std::string m_loadedName;
    int m_loadedKind = 0;
};

// A command button of the feed window: `name` as objectName, never the default button, at least 88 px wide.
QPushButton* makeFeedCommand(QWidget* parent, const QString& name, const QString& caption);

} // namespace tavolin
