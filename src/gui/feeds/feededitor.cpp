#include "gui/feeds/feededitor.h"

#include "core/numbers.h"
#include "core/nutrition/nutrients.h"
#include "core/text.h"
#include "gui/app/messages.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

namespace tavolin {

namespace {

// Nutrient boxes per row of the editor.
constexpr int kNutrientColumns = 7;

QString fromView(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// "가소화에너지 (Mcal/kg)": a nutrient box named in a message.
QString boxName(std::size_t i) {
    return fromView(kCatalogueNutrients[i].name) + QLatin1Char(' ') + fromView(kCatalogueNutrients[i].unit);
}

// "'1,5' → 15.00": what a box holds and what it is read as.
QString readAsText(const QString& text, std::optional<double> loaded) {
    const double value = readNutrientBox(text.toStdString(), loaded);
    return QStringLiteral("'%1' → %2").arg(text, QString::fromStdString(formatNumber(value)));
}

} // namespace

QPushButton* makeFeedCommand(QWidget* parent, const QString& name, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    button->setMinimumWidth(88);
    return button;
}

FeedEditor::FeedEditor(QWidget* parent) : QWidget(parent) {
    // The feed box on the left of the first row (the window's commands go beside it), the nutrient boxes
    // across the whole width under them.
    m_layout = new QGridLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(10);
    m_layout->addWidget(buildFeedBox(), 0, 0);
    m_layout->setColumnStretch(0, 1);
    m_layout->addWidget(buildNutrientBox(), 1, 0, 1, 2);
    orderTabs();
    for (auto* box : m_nutrients)
        connect(box, &QLineEdit::textChanged, this, &FeedEditor::markNutrientBoxes);
}

void FeedEditor::placeBeside(QWidget* commands) {
    m_layout->addWidget(commands, 0, 1);
}

QWidget* FeedEditor::buildFeedBox() {
    // Search row and name/kind row share one grid so their labels and boxes line up.
    auto* feedBox = new QGroupBox(QStringLiteral("사료"), this);
    auto* feedGrid = new QGridLayout(feedBox);
    feedGrid->setHorizontalSpacing(8);
    feedGrid->setVerticalSpacing(6);

    auto* searchLabel = new QLabel(QStringLiteral("찾을 사료명"), feedBox);
    m_search = new QLineEdit(feedBox);
    m_search->setObjectName(QStringLiteral("Text1"));
    m_search->setMinimumWidth(280);
    searchLabel->setBuddy(m_search);
    m_find = makeFeedCommand(feedBox, QStringLiteral("검색"), QStringLiteral("검색"));

    auto* nameLabel = new QLabel(QStringLiteral("사료명"), feedBox);
    m_name = new QLineEdit(feedBox);
    m_name->setObjectName(QStringLiteral("Text2"));
    m_name->setMinimumWidth(280);
    nameLabel->setBuddy(m_name);

    auto* kindLabel = new QLabel(QStringLiteral("사료 종류"), feedBox);
    auto* kindRow = new QHBoxLayout;
    kindRow->setSpacing(16);
    m_kindGroup = new QButtonGroup(this);
    m_kindGroup->setExclusive(true);
    const QString kindCaptions[] = {QStringLiteral("조사료"), QStringLiteral("농후사료"),
                                    QStringLiteral("기타사료")};
    for (int i = 0; i < 3; ++i) {
        auto* option = new QRadioButton(kindCaptions[i], feedBox);
        option->setObjectName(QStringLiteral("Option1_%1").arg(i));
        m_kindGroup->addButton(option, i);
        m_kinds[static_cast<std::size_t>(i)] = option;
        kindRow->addWidget(option);
    }
    kindRow->addStretch(1);

    for (auto* label : {searchLabel, nameLabel, kindLabel})
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    feedGrid->addWidget(searchLabel, 0, 0);
    feedGrid->addWidget(m_search, 0, 1);
    feedGrid->addWidget(m_find, 0, 2);
    feedGrid->addWidget(nameLabel, 1, 0);
    feedGrid->addWidget(m_name, 1, 1);
    feedGrid->addWidget(kindLabel, 2, 0);
    feedGrid->addLayout(kindRow, 2, 1, 1, 2);
    feedGrid->setColumnStretch(3, 1);
    return feedBox;
}

QWidget* FeedEditor::buildNutrientBox() {
    // The 21 nutrient boxes in catalogue order, each under its name and unit.
    auto* nutrientBox = new QGroupBox(QStringLiteral("영양소 함량 (사료 1 kg당)"), this);
    auto* nutrientGrid = new QGridLayout(nutrientBox);
    nutrientGrid->setHorizontalSpacing(12);
    nutrientGrid->setVerticalSpacing(2);
    for (std::size_t i = 0; i < kCatalogueNutrients.size(); ++i) {
        const auto& nutrient = kCatalogueNutrients[i];
        auto* label =
            new QLabel(fromView(nutrient.name) + QLatin1Char(' ') + fromView(nutrient.unit), nutrientBox);
        label->setObjectName(QStringLiteral("Label3_%1").arg(i));
        label->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
        auto* box = new QLineEdit(nutrientBox);
        box->setObjectName(QStringLiteral("Text3_%1").arg(i));
        box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        box->setMinimumWidth(120);
        label->setBuddy(box);
        m_nutrients[i] = box;
        const int row = static_cast<int>(i) / kNutrientColumns;
        const int column = static_cast<int>(i) % kNutrientColumns;
        nutrientGrid->addWidget(label, row * 2, column);
        nutrientGrid->addWidget(box, row * 2 + 1, column);
        if (row > 0 && column == 0)
            nutrientGrid->setRowMinimumHeight(row * 2, label->sizeHint().height() + 8);
    }
    // Dry matter, starch and price after the 21 nutrients; the price alone may be saved on a protected
    // feed, by its own command.
    const int addedRow =
        (static_cast<int>(kCatalogueNutrients.size()) + kNutrientColumns - 1) / kNutrientColumns;
    const QString addedNames[] = {QStringLiteral("건물칸"), QStringLiteral("전분칸"),
                                  QStringLiteral("단가칸"), QStringLiteral("일일최대칸")};
    const QString addedTips[] = {
        QStringLiteral("급여 상태 사료 중 건물의 비율(%). 0보다 크고 100 이하. 모르면 비워 두십시오."),
        QStringLiteral("급여 상태 사료 1 kg당 전분(g). 모르면 비워 두십시오."),
        QStringLiteral("급여 상태 사료 1 kg당 가격(원). 고정 사료에도 [단가 저장]으로 넣을 수 있습니다."),
        QStringLiteral(
            "한 마리에 하루 줄 수 있는 가장 많은 양(급여 상태 kg, 보충제는 제품 표시량). 없으면 비워 "
            "두십시오.")};
    for (std::size_t i = 0; i < kWindowAddedColumns.size(); ++i) {
        auto* label = new QLabel(fromView(kWindowAddedColumns[i].name) + QLatin1Char(' ') +
                                     fromView(kWindowAddedColumns[i].unit),
                                 nutrientBox);
        label->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
        auto* box = new QLineEdit(nutrientBox);
        box->setObjectName(addedNames[i]);
        box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        box->setPlaceholderText(QStringLiteral("-"));
        box->setToolTip(plainToolTip(addedTips[i]));
        label->setBuddy(box);
        m_added[i] = box;
        nutrientGrid->addWidget(label, addedRow * 2, static_cast<int>(i));
        nutrientGrid->addWidget(box, addedRow * 2 + 1, static_cast<int>(i));
    }
    nutrientGrid->setRowMinimumHeight(addedRow * 2, fontMetrics().height() + 8);
    m_savePrice = makeFeedCommand(nutrientBox, QStringLiteral("단가저장"), QStringLiteral("단가 저장"));
    m_savePrice->setToolTip(plainToolTip(QStringLiteral("고정 사료에는 단가만 저장할 수 있습니다.")));
    nutrientGrid->addWidget(m_savePrice, addedRow * 2 + 1, static_cast<int>(kWindowAddedColumns.size()));
    auto* unknownNote = new QLabel(
        QStringLiteral("빈 칸은 '모름'(분석하지 않음)으로 저장됩니다. 0은 0으로 입력하십시오."), nutrientBox);
    unknownNote->setObjectName(QStringLiteral("모름안내"));
    unknownNote->setStyleSheet(QStringLiteral("color: #555555;"));
    unknownNote->setWordWrap(true);
    nutrientGrid->addWidget(unknownNote, addedRow * 2 + 1, static_cast<int>(kWindowAddedColumns.size()) + 1,
                            1, kNutrientColumns - static_cast<int>(kWindowAddedColumns.size()) - 1);
    for (auto* box : m_nutrients)
        box->setPlaceholderText(QStringLiteral("-"));
    for (int column = 0; column < kNutrientColumns; ++column)
        nutrientGrid->setColumnStretch(column, 1);
    // Boxes whose text would not be stored, with what they are read as.
    m_boxNote = new QLabel(nutrientBox);
    m_boxNote->setObjectName(QStringLiteral("영양소확인"));
    m_boxNote->setTextFormat(Qt::PlainText);
    m_boxNote->setWordWrap(true);
    m_boxNote->setStyleSheet(QStringLiteral("color: #b00000;"));
    m_boxNote->setVisible(false);
    nutrientGrid->addWidget(m_boxNote, addedRow * 2 + 2, 0, 1, kNutrientColumns);
    return nutrientBox;
}

void FeedEditor::orderTabs() {
    // Tab order follows the reading order of the form.
    QWidget* previous = m_search;
    for (QWidget* next :
         std::initializer_list<QWidget*>{m_find, m_name, m_kinds[0], m_kinds[1], m_kinds[2]}) {
        setTabOrder(previous, next);
        previous = next;
    }
    for (auto* box : m_nutrients) {
        setTabOrder(previous, box);
        previous = box;
    }
    for (auto* box : m_added) {
        setTabOrder(previous, box);
        previous = box;
    }
    setTabOrder(previous, m_savePrice);
}

QWidget* FeedEditor::lastInTabOrder() const {
    return m_savePrice;
}

void FeedEditor::chooseKind(int option) {
    m_kinds[static_cast<std::size_t>(std::clamp(option, 0, 2))]->setChecked(true);
}

int FeedEditor::chosenKind() const {
    const int chosen = m_kindGroup->checkedId();
    return chosen < 0 ? 2 : chosen;
}

std::optional<LoadedFeed> FeedEditor::loadedFeed(std::string_view key) const {
    if (!m_loadedFeed || m_loadedName != trimmed(key))
        return std::nullopt;
    return m_loadedFeed;
}

void FeedEditor::clear() {
    m_loadedFeed.reset();
    m_loadedName.clear();
    m_search->clear();
    m_name->clear();
    for (auto* box : m_nutrients)
        box->clear();
    for (auto* box : m_added)
        box->clear();
    m_loaded.reset();
    m_loadedAdded = {};
    chooseKind(0);
    markNutrientBoxes();
}

void FeedEditor::showFeed(const FeedRecord& feed, const QString& name) {
    m_loadedFeed = LoadedFeed{feed.key, feed.version};
    m_loadedName = feed.name;
    std::array<double, 21> loaded{};
    for (std::size_t i = 0; i < m_nutrients.size(); ++i) {
        loaded[i] = feed.nutrient(i);
        // A value not analysed shows as an empty box (its placeholder "-"), which reads back as such.
        m_nutrients[i]->setText(feed.unknown[i] ? QString()
                                                : QString::fromStdString(formatNumber(loaded[i])));
    }
    m_loaded = loaded;
    for (std::size_t i = 0; i < m_added.size(); ++i) {
        m_loadedAdded[i] = addedFieldValue(feed, i);
        m_added[i]->setText(m_loadedAdded[i] ? QString::fromStdString(formatNumber(*m_loadedAdded[i]))
                                             : QString());
    }
    markNutrientBoxes();
    m_loadedKind = kindOptionForLabel(feedKindLabel(feed.kindCode()));
    chooseKind(m_loadedKind);
    m_name->setText(name);
    // What was typed to look it up is the feed shown; typing again after this is an edit.
    m_search->setModified(false);
}

bool FeedEditor::editedSinceShown() const {
    // setText clears a box's modified flag; only typing sets it.
    const auto typed = [](const QLineEdit* box) { return box->isModified(); };
    return m_search->isModified() || m_name->isModified() || chosenKind() != m_loadedKind ||
           std::any_of(m_nutrients.begin(), m_nutrients.end(), typed) ||
           std::any_of(m_added.begin(), m_added.end(), typed);
}

std::array<std::string, 21> FeedEditor::nutrientTexts() const {
    std::array<std::string, 21> texts;
    for (std::size_t i = 0; i < texts.size(); ++i)
        texts[i] = m_nutrients[i]->text().toStdString();
    return texts;
}

LoadedNutrients FeedEditor::untouchedLoadedValues() const {
    LoadedNutrients loaded;
    for (std::size_t i = 0; i < loaded.size(); ++i) {
        // setText clears a box's modified flag; any edit by the user sets it, even one that retypes
        // the text shown.
        if (m_loaded && !m_nutrients[i]->isModified())
            loaded[i] = (*m_loaded)[i];
    }
    return loaded;
}

FeedEntry FeedEditor::entry(bool keepLoaded) const {
    return readFeedEntry(m_name->text().toStdString(), chosenKind(), nutrientTexts(),
                         keepLoaded ? untouchedLoadedValues() : LoadedNutrients{});
}

bool FeedEditor::readAddedBoxes(const QString& action, FeedEntry& entry, bool keepLoaded) {
    FeedAddedTexts texts{m_added[0]->text().toStdString(), m_added[1]->text().toStdString(),
                         m_added[2]->text().toStdString(), m_added[3]->text().toStdString()};
    const AddedFieldsReading reading = readAddedFeedFields(texts, entry);
    if (!reading.ok) {
        QLineEdit* box = m_added[static_cast<std::size_t>(reading.field)];
        showMessage(
            this,
            QStringLiteral("%1하지 않았습니다.\n\n%2").arg(action, QString::fromStdString(reading.message)));
        box->setFocus();
        box->selectAll();
        return false;
    }
    // A box still showing the loaded value at two decimals keeps the stored value whole.
    std::optional<double>* fields[] = {&entry.dryMatter, &entry.starch, &entry.price, &entry.dailyMaximumKg};
    for (std::size_t i = 0; i < m_added.size(); ++i)
        if (keepLoaded && m_loadedAdded[i] && !m_added[i]->isModified() &&
            m_added[i]->text() == QString::fromStdString(formatNumber(*m_loadedAdded[i])))
            *fields[i] = m_loadedAdded[i];
    return true;
}

void FeedEditor::markNutrientBoxes() {
    const LoadedNutrients loaded = untouchedLoadedValues();
    QStringList marked;
    for (std::size_t i = 0; i < m_nutrients.size(); ++i) {
        QLineEdit* box = m_nutrients[i];
        const bool plain = nutrientBoxIsPlain(box->text().toStdString(), i, loaded[i]);
        if (box->property("unplain").toBool() == !plain)
            continue;
        box->setProperty("unplain", !plain);
        box->setStyleSheet(
            plain ? QString()
                  : QStringLiteral("QLineEdit { background: #ffe4e4; border: 2px solid #c00000; }"));
        box->setToolTip(plain ? QString()
                              : plainToolTip(QStringLiteral("숫자로 저장할 수 없습니다: %1(으)로 읽힙니다.")
                                                 .arg(readAsText(box->text(), loaded[i]))));
    }
    for (std::size_t i = 0; i < m_nutrients.size(); ++i) {
        QLineEdit* box = m_nutrients[i];
        if (!box->property("unplain").toBool())
            continue;
        // The tooltip follows the text even when the mark itself does not change.
        box->setToolTip(plainToolTip(QStringLiteral("숫자로 저장할 수 없습니다: %1(으)로 읽힙니다.")
                                         .arg(readAsText(box->text(), loaded[i]))));
        marked << fromView(kCatalogueNutrients[i].name) + QLatin1Char(' ') +
                      readAsText(box->text(), loaded[i]);
    }
    m_boxNote->setText(marked.isEmpty()
                           ? QString()
                           : QStringLiteral("숫자로 저장할 수 없는 칸 (0 이상의 숫자만 입력하십시오): ") +
                                 marked.join(QStringLiteral(", ")));
    m_boxNote->setVisible(!marked.isEmpty());
}

bool FeedEditor::nutrientBoxesStorable(const QString& action) {
    const LoadedNutrients loaded = untouchedLoadedValues();
    const auto first = firstUnplainNutrientBox(nutrientTexts(), loaded);
    if (!first)
        return true;
    QLineEdit* box = m_nutrients[*first];
    showMessage(this,
                QStringLiteral("숫자로 저장할 수 없는 영양소 칸이 있어 %1하지 않았습니다.\n\n%2: %3(으)로 "
                               "읽힙니다.\n\n0 이상의 숫자만 입력하십시오 (예: 3.25). 단위는 붙여도 "
                               "됩니다.")
                    .arg(action, boxName(*first), readAsText(box->text(), loaded[*first])));
    box->setFocus();
    box->selectAll();
    return false;
}

} // namespace tavolin
