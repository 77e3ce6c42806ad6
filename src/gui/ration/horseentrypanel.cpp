/*
 * Builds the 개체 정보 group box as a grid of controls, fills it from a loaded horse or a blank entry,
 * and turns what is typed into records written through the store. The window calls fillDateLists
 * first, then reset for a new horse or showHorse with showBreedingDates for a loaded one. entry()
 * and bodyTexts() gather the raw texts; writeNewHorse and writeHorse pass them through
 * readRegisterEntry or readModifyEntry and readHorseBody, then write inside a transaction after
 * taking the registration lock. markUnedited keeps a snapshot of fieldTexts that edited() compares
 * against, and showGrowingWeight changes how the used-weight line reads. The four command buttons
 * only re-emit signals, so the caller decides what each does.
 */
#include "gui/ration/horseentrypanel.h"

#include "core/horses/birthdate.h"
#include "core/horses/breed.h"
#include "core/horses/daterow.h"
#include "core/horses/horselookup.h"
#include "core/horses/horsestore.h"
#include "core/nutrition/rationslots.h"
#include "core/store/database.h"
#include "core/store/versions.h"
#include "core/text.h"
#include "gui/app/messages.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

namespace tavolin {

namespace {

// Placeholder every date box shows while nothing is picked; fillDateLists never adds it to a list,
// so setBoxText puts it in as edit text.
const QString kChoose = QStringLiteral("선택");

// Passes the length explicitly, so the view need not be null-terminated.
QString fromStd(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Builds object names such as ("Combo1", 2) → "Combo1_2" for the box and radio-button rows.
QString indexedName(const QString& name, int index) {
    return name + QStringLiteral("_") + QString::number(index);
}

// Puts `text` into an editable box: the list entry when there is one, otherwise the typed text.
void setBoxText(QComboBox* box, const QString& text) {
    // findText gives -1 when the text is not a list entry, and index -1 leaves no item selected;
    // the edit text is set after the index so that changing the index cannot overwrite it.
    const int index = box->findText(text);
    box->setCurrentIndex(index);
    if (index < 0)
        box->setEditText(text);
}

// The array order is year, month, day, the same order rowTexts reads back.
void setRowTexts(const std::array<QComboBox*, 3>& boxes, const DateRowTexts& texts) {
    setBoxText(boxes[0], fromStd(texts.year));
    setBoxText(boxes[1], fromStd(texts.month));
    setBoxText(boxes[2], fromStd(texts.day));
}

// currentText of an editable box is whatever it shows, picked or typed, so "선택" and free text pass
// through unchecked; validation happens later, in readRegisterEntry and readModifyEntry.
DateRowTexts rowTexts(const std::array<QComboBox*, 3>& boxes) {
    return DateRowTexts{boxes[0]->currentText().toStdString(), boxes[1]->currentText().toStdString(),
                        boxes[2]->currentText().toStdString()};
}

// Editable with NoInsert: a typed value stays only as edit text and never joins the list, so the
// lists stay exactly as fillDateLists built them.
QComboBox* makeDateBox(const QString& name, QWidget* parent, int width) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMaxVisibleItems(12);
    box->setFixedWidth(width);
    return box;
}

// Plain text so that a caption is never interpreted as rich text.
QLabel* makeCaption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Framed read-only display used for the age and the record number, which the user sees but never
// types.
QLabel* makeValueLabel(const QString& name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setFrameShape(QFrame::StyledPanel);
    label->setMinimumWidth(60);
    return label;
}

} // namespace

// Builds the rows top to bottom; `row` counts grid rows, with captions in columns 0 and 2 and
// fields in columns 1 and 3. The panel ends in the state of a new horse with nothing loaded.
HorseEntryPanel::HorseEntryPanel(Database& db, QWidget* parent)
    : QGroupBox(QStringLiteral("개체 정보"), parent), m_db(db) {
    setObjectName(QStringLiteral("개체정보틀"));
    m_grid = new QGridLayout(this);
    m_grid->setHorizontalSpacing(8);
    int row = 0;

    m_grid->addWidget(makeCaption(QStringLiteral("마명"), this), row, 0);
    // m_text2 holds the 마명 and m_text4 the 마번; entry(), name() and focusField read them under
    // these names.
    m_text2 = new QLineEdit(this);
    m_text2->setObjectName(QStringLiteral("Text2"));
    m_grid->addWidget(m_text2, row, 1);
    m_grid->addWidget(makeCaption(QStringLiteral("마번"), this), row, 2);
    m_text4 = new QLineEdit(this);
    m_text4->setObjectName(QStringLiteral("text4"));
    m_grid->addWidget(m_text4, row, 3);
    ++row;

    m_grid->addWidget(makeCaption(QStringLiteral("생년월일"), this), row, 0);
    auto* birthRow = new QHBoxLayout;
    const QString dateCaptions[] = {QStringLiteral("년"), QStringLiteral("월"), QStringLiteral("일")};
    for (int i = 0; i < 3; ++i) {
        // The year box is 80 wide and the month and day boxes 60, a pattern the three
        // breeding-date rows repeat.
        m_combo1[static_cast<std::size_t>(i)] =
            makeDateBox(indexedName(QStringLiteral("Combo1"), i), this, i == 0 ? 80 : 60);
        birthRow->addWidget(m_combo1[static_cast<std::size_t>(i)]);
        birthRow->addWidget(makeCaption(dateCaptions[i], this));
    }
    birthRow->addStretch(1);
    m_grid->addLayout(birthRow, row, 1, 1, 3);
    ++row;

    m_grid->addWidget(makeCaption(QStringLiteral("말종류"), this), row, 0);
    auto* breedRow = new QHBoxLayout;
    m_breedGroup = new QButtonGroup(this);
    const QString breeds[] = {QStringLiteral("제주마"), QStringLiteral("제주산마"),
                              QStringLiteral("더러브렛")};
    for (int i = 0; i < 3; ++i) {
        auto* button = new QRadioButton(breeds[i], this);
        button->setObjectName(indexedName(QStringLiteral("Option1"), i));
        // The button id is the position in `breeds`; entry() and updateUsedWeight read it back
        // through checkedId, and showHorse indexes m_option1 by horse.breedButton, so this order
        // must stay the order the core code expects.
        m_breedGroup->addButton(button, i);
        m_option1[static_cast<std::size_t>(i)] = button;
        breedRow->addWidget(button);
    }
    breedRow->addStretch(1);
    m_grid->addLayout(breedRow, row, 1, 1, 3);
    ++row;

    auto* ageCaption = makeCaption(QStringLiteral("월령"), this);
    ageCaption->setObjectName(QStringLiteral("월령제목"));
    m_grid->addWidget(ageCaption, row, 0);
    m_ageLabel = makeValueLabel(QStringLiteral("월령"), this);
    m_ageLabel->setToolTip(QStringLiteral("생년월일의 월을 \"모름\"으로 두면 그해 7월 1일에 태어난 것으로 "
                                          "셉니다. 연도도 \"모름\"이면 성마로 계산합니다."));
    m_grid->addWidget(m_ageLabel, row, 1, Qt::AlignLeft);
    auto* numberCaption = makeCaption(QStringLiteral("번호"), this);
    numberCaption->setObjectName(QStringLiteral("번호제목"));
    m_grid->addWidget(numberCaption, row, 2);
    m_numberLabel = makeValueLabel(QStringLiteral("번호"), this);
    m_grid->addWidget(m_numberLabel, row, 3, Qt::AlignLeft);
    ++row;

    // The horse's own figures: measured weight (the requirement's W; empty uses the breed's standard),
    // meals per day and sex.
    m_grid->addWidget(makeCaption(QStringLiteral("체중"), this), row, 0);
    auto* weightRow = new QHBoxLayout;
    m_weight = new QLineEdit(this);
    m_weight->setObjectName(QStringLiteral("체중"));
    m_weight->setPlaceholderText(QStringLiteral("표준"));
    m_weight->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_weight->setFixedWidth(70);
    m_weight->setToolTip(plainToolTip(QStringLiteral("잰 체중(kg, 50-1,200). 자라는 말은 다 자랐을 때의 예상 "
                                                     "체중. 비워 두면 품종의 표준 체중을 씁니다.")));
    weightRow->addWidget(m_weight);
    weightRow->addWidget(makeCaption(QStringLiteral("kg"), this));
    weightRow->addSpacing(12);
    m_usedWeight = new QLabel(this);
    m_usedWeight->setObjectName(QStringLiteral("사용체중"));
    m_usedWeight->setTextFormat(Qt::PlainText);
    m_usedWeight->setStyleSheet(QStringLiteral("color: #555555;"));
    // Width measured on the longest expected text, so the row keeps its size as the text changes.
    m_usedWeight->setMinimumWidth(
        m_usedWeight->fontMetrics().horizontalAdvance(QStringLiteral("계산: 실측 1200 kg")) + 4);
    weightRow->addWidget(m_usedWeight, 1);
    m_grid->addLayout(weightRow, row, 1, 1, 3);
    ++row;

    m_grid->addWidget(makeCaption(QStringLiteral("급여횟수"), this), row, 0);
    auto* mealsRow = new QHBoxLayout;
    m_meals = new QComboBox(this);
    m_meals->setObjectName(QStringLiteral("급여횟수"));
    // Each item carries its meal count as data, and its index is meals − kMinMealsPerDay; with a
    // minimum of 2, for instance, three meals sits at index 1. reset and showHorse rely on this
    // offset.
    for (int meals = kMinMealsPerDay; meals <= kMaxMealsPerDay; ++meals)
        m_meals->addItem(QStringLiteral("하루 %1회").arg(meals), meals);
    m_meals->setCurrentIndex(kDefaultMealsPerDay - kMinMealsPerDay);
    mealsRow->addWidget(m_meals);
    mealsRow->addStretch(1);
    m_grid->addLayout(mealsRow, row, 1);
    m_grid->addWidget(makeCaption(QStringLiteral("성별"), this), row, 2);
    m_sex = new QComboBox(this);
    m_sex->setObjectName(QStringLiteral("성별"));
    // "모름" carries data -1 and the sexes carry options 0–2 after it, so an option's index is
    // option + 1, which showHorse uses; bodyTexts sends -1 for an unknown sex.
    m_sex->addItem(QStringLiteral("모름"), -1);
    for (int option = 0; option < 3; ++option)
        m_sex->addItem(fromStd(std::string(horseSexLabel(*sexForOption(option)))), option);
    m_grid->addWidget(m_sex, row, 3, Qt::AlignLeft);
    ++row;

    m_grid->addWidget(makeCaption(QStringLiteral("마방"), this), row, 0);
    m_stall = new QLineEdit(this);
    m_stall->setObjectName(QStringLiteral("마방"));
    m_stall->setToolTip(
        plainToolTip(QStringLiteral("말이 있는 마방(예: A-12). 급여표는 마방 순서로 인쇄합니다.")));
    m_grid->addWidget(m_stall, row, 1);
    ++row;

    // Check1 is the 임신시도 tick; its toggled signal shows or hides the breeding-date frame.
    m_check1 = new QCheckBox(QStringLiteral("임신시도"), this);
    m_check1->setObjectName(QStringLiteral("Check1"));
    m_grid->addWidget(m_check1, row, 0, 1, 4);
    ++row;

    // The date rows over their picture: heading, then 종부일, 분만일, 이유일 with 년 월 일 after the boxes.
    m_image1 = new QFrame(this);
    m_image1->setObjectName(QStringLiteral("Image1"));
    m_image1->setFrameShape(QFrame::StyledPanel);
    m_image1->setMinimumSize(380, 111);
    auto* dates = new QGridLayout(m_image1);
    dates->setContentsMargins(10, 6, 10, 6);
    dates->setVerticalSpacing(4);
    dates->addWidget(makeCaption(QStringLiteral("[번식 관련 사항]"), m_image1), 0, 0, 1, 7);
    // Links each row's caption to its object-name prefix and its member array. The second row,
    // 분만일, fills m_combo4 and the third, 이유일, fills m_combo3.
    const struct {
        const char16_t* caption;
        const char16_t* name;
        std::array<QComboBox*, 3>* boxes;
    } dateRows[] = {
        {u"종부일", u"Combo2", &m_combo2},
        {u"분만일", u"Combo4", &m_combo4},
        {u"이유일", u"Combo3", &m_combo3},
    };
    for (int r = 0; r < 3; ++r) {
        const auto& dateRow = dateRows[r];
        dates->addWidget(makeCaption(QString::fromUtf16(dateRow.caption), m_image1), r + 1, 0);
        for (int i = 0; i < 3; ++i) {
            QComboBox* box =
                makeDateBox(indexedName(QString::fromUtf16(dateRow.name), i), m_image1, i == 0 ? 80 : 60);
            (*dateRow.boxes)[static_cast<std::size_t>(i)] = box;
            // Boxes sit in columns 1, 3 and 5, each followed by its 년/월/일 caption; the stretch on
            // column 7 keeps them packed to the left.
            dates->addWidget(box, r + 1, 1 + 2 * i);
            dates->addWidget(makeCaption(dateCaptions[i], m_image1), r + 1, 2 + 2 * i);
        }
    }
    dates->setColumnStretch(7, 1);
    m_grid->addWidget(m_image1, row, 0, 1, 4);
    ++row;

    auto* buttons = new QHBoxLayout;
    m_newButton = new QPushButton(QStringLiteral("새 개체"), this);
    m_newButton->setObjectName(QStringLiteral("새개체"));
    m_newButton->setToolTip(QStringLiteral("입력칸을 비우고 새 말을 등록합니다."));
    buttons->addWidget(m_newButton);
    m_registerButton = new QPushButton(QStringLiteral("개체등록"), this);
    m_registerButton->setObjectName(QStringLiteral("개체등록"));
    m_modifyButton = new QPushButton(QStringLiteral("수정"), this);
    m_modifyButton->setObjectName(QStringLiteral("수정"));
    m_deleteButton = new QPushButton(QStringLiteral("삭제"), this);
    m_deleteButton->setObjectName(QStringLiteral("삭제"));
    buttons->addStretch(1);
    buttons->addWidget(m_registerButton);
    buttons->addWidget(m_modifyButton);
    buttons->addWidget(m_deleteButton);
    m_grid->addLayout(buttons, row, 0, 1, 4);
    ++row;

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("상태표시"));
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);
    m_grid->addWidget(m_status, row, 0, 1, 4);
    ++row;
    m_changedElsewhere = new QLabel(
        QStringLiteral("다른 곳에서 이 말의 정보가 바뀌었습니다. 저장하면 확인을 묻습니다."), this);
    m_changedElsewhere->setObjectName(QStringLiteral("changedElsewhereNotice"));
    m_changedElsewhere->setWordWrap(true);
    m_changedElsewhere->setStyleSheet(QStringLiteral("color: #b04000;"));
    m_changedElsewhere->hide();
    m_grid->addWidget(m_changedElsewhere, row, 0, 1, 4);
    m_grid->setColumnStretch(1, 1);
    m_grid->setColumnStretch(3, 1);
    setFixedWidth(410);

    // QButtonGroup::idClicked fires only on a user click, never on setChecked, so reset and
    // showHorse call updateUsedWeight themselves after choosing a breed in code.
    connect(m_check1, &QCheckBox::toggled, this, [this](bool ticked) { onPregnancyAttemptChanged(ticked); });
    connect(m_weight, &QLineEdit::textChanged, this, [this] { updateUsedWeight(); });
    connect(m_breedGroup, &QButtonGroup::idClicked, this, [this] { updateUsedWeight(); });
    // Enter in the name box moves focus on to the 마번 box.
    connect(m_text2, &QLineEdit::returnPressed, this, [this] { m_text4->setFocus(); });
    connect(m_newButton, &QPushButton::clicked, this, [this] { emit newHorseClicked(); });
    connect(m_registerButton, &QPushButton::clicked, this, [this] { emit registerClicked(); });
    connect(m_modifyButton, &QPushButton::clicked, this, [this] { emit modifyClicked(); });
    connect(m_deleteButton, &QPushButton::clicked, this, [this] { emit deleteClicked(); });

    // Before the set-up: the entry of a new horse with nothing loaded.
    m_image1->hide();
    m_modifyButton->setEnabled(false);
    m_deleteButton->setEnabled(false);
}

// Rebuilds every list from scratch, so repeated calls never pile up entries; the year list comes
// from yearEntries(currentYear).
void HorseEntryPanel::fillDateLists(int currentYear) {
    QStringList years;
    for (const int year : yearEntries(currentYear))
        years << QString::number(year);
    QStringList months;
    for (int month = 1; month <= 12; ++month)
        months << QString::number(month);
    QStringList days;
    for (int day = 1; day <= 31; ++day)
        days << QString::number(day);
    // `lists` pairs positions 0, 1 and 2 of each row with the year, month and day lists.
    for (auto* boxes : {&m_combo1, &m_combo2, &m_combo3, &m_combo4}) {
        const QStringList* lists[] = {&years, &months, &days};
        for (int i = 0; i < 3; ++i) {
            QComboBox* box = (*boxes)[static_cast<std::size_t>(i)];
            box->clear();
            box->addItems(*lists[i]);
            setBoxText(box, kChoose);
        }
    }
    // A birth date may be known by its year only, or not at all (a horse bought without papers).
    m_combo1[0]->insertItem(0, fromStd(kUnknownText));
    m_combo1[1]->insertItem(0, fromStd(kUnknownText));
}

// Leaves the name box and 개체등록 as they were; enableNewHorseEntry and setRegisterEnabled handle
// those.
void HorseEntryPanel::reset(const Date& today) {
    m_text2->clear();
    m_text4->clear();
    // Index 2 is 더러브렛, the default breed of a new horse.
    m_option1[2]->setChecked(true);
    m_ageLabel->clear();
    setPregnancyAttempt(false);
    // Today's numbers select their list entries; a year missing from yearEntries would show as
    // edit text instead.
    setBoxText(m_combo1[0], QString::number(static_cast<int>(today.year())));
    setBoxText(m_combo1[1], QString::number(static_cast<unsigned>(today.month())));
    setBoxText(m_combo1[2], QString::number(static_cast<unsigned>(today.day())));
    for (std::size_t i = 0; i < 3; ++i) {
        setBoxText(m_combo2[i], kChoose);
        m_combo2[i]->setEnabled(true);
        // The 종부일 and 분만일 boxes are hidden individually here; onPregnancyAttemptChanged shows them
        // again once Check1 is ticked.
        m_combo2[i]->hide();
        setBoxText(m_combo3[i], kChoose);
        m_combo3[i]->setEnabled(true);
        setBoxText(m_combo4[i], kChoose);
        m_combo4[i]->setEnabled(true);
        m_combo4[i]->hide();
    }
    m_modifyButton->setEnabled(false);
    m_deleteButton->setEnabled(false);
    m_numberLabel->clear();
    m_weight->clear();
    m_meals->setCurrentIndex(kDefaultMealsPerDay - kMinMealsPerDay);
    m_sex->setCurrentIndex(0);
    m_stall->clear();
    // Last, so the used-weight line reflects the breed and the cleared weight set above.
    updateUsedWeight();
}

// Disables the name box so a 수정 cannot rename the horse; focusField(Name) then falls back to the
// 마번 box.
void HorseEntryPanel::showHorse(const LoadedHorse& horse) {
    m_registerButton->setEnabled(false);
    m_modifyButton->setEnabled(true);
    m_deleteButton->setEnabled(true);
    m_text2->setEnabled(false);

    m_text2->setText(fromStd(horse.name));
    m_text4->setText(fromStd(horse.number));
    // A horse whose age cannot be worked out shows kUnknownAgeText instead of a month count.
    m_ageLabel->setText(horse.ageUnknown ? fromStd(kUnknownAgeText) : QString::number(horse.ageMonths));
    m_option1[static_cast<std::size_t>(horse.breedButton)]->setChecked(true);
    m_numberLabel->setText(QString::number(horse.id));
    setRowTexts(m_combo1, horse.birth);
    // With no stored weight the box stays empty, and the used-weight line falls back to the
    // breed's standard.
    m_weight->setText(horse.body.weightKg ? QString::number(*horse.body.weightKg) : QString());
    m_meals->setCurrentIndex(horse.body.mealsPerDay - kMinMealsPerDay);
    // +1 skips the leading "모름" item.
    m_sex->setCurrentIndex(optionForSex(horse.body.sex) + 1);
    m_stall->setText(fromStd(horse.body.stall));
    updateUsedWeight();
}

// Meals come from the item data, not the visible "하루 N회" text; a sex of "모름" gives sexOption -1.
HorseBodyTexts HorseEntryPanel::bodyTexts() const {
    HorseBodyTexts texts;
    texts.weight = m_weight->text().toStdString();
    texts.meals = std::to_string(m_meals->currentData().toInt());
    texts.sexOption = m_sex->currentData().toInt();
    texts.stall = m_stall->text().toStdString();
    return texts;
}

QString HorseEntryPanel::usedWeightText() const {
    return m_usedWeight->text();
}

// Re-reads the boxes on each call. A weight the reader rejects gives no measured value, so the
// breed's standard is used, as it is for an empty box.
void HorseEntryPanel::updateUsedWeight() {
    HorseBodyTexts texts = bodyTexts();
    const BodyReading reading = readHorseBody(texts);
    const std::optional<int> measured = reading.body ? reading.body->weightKg : std::nullopt;
    const UsedWeight weight = usedBodyWeight(measured, breedCodeForButton(m_breedGroup->checkedId()));
    if (!m_growingCurrentKg) {
        // Qualified because the member usedWeightText hides the free function of the same name.
        m_usedWeight->setText(QStringLiteral("계산: ") + fromStd(tavolin::usedWeightText(weight)));
        return;
    }
    // A growing horse has two weights: the mature one of the growth formulas and the one it has now.
    m_usedWeight->setText(QStringLiteral("성숙 %1 kg, 현재 %2 kg(%3)")
                              .arg(weight.kg)
                              .arg(std::lround(*m_growingCurrentKg))
                              .arg(m_growingMeasured ? QStringLiteral("실측") : QStringLiteral("성장곡선")));
}

// Also fires textChanged, which refreshes the used-weight line.
void HorseEntryPanel::setWeightText(const QString& kg) {
    m_weight->setText(kg);
    // The weight put here is the one stored: it is no edit of the user's.
    if (!m_unedited.isEmpty())
        m_unedited.first() = kg;
}

// Passing no current weight switches the line back to the plain "계산:" form.
void HorseEntryPanel::showGrowingWeight(std::optional<double> currentKg, bool measured) {
    m_growingCurrentKg = currentKg;
    m_growingMeasured = measured;
    updateUsedWeight();
}

// Nothing in `fields` changes on failure. Focus goes to the field the reader blames: meals or
// stall, with every other field, the weight among them, landing on the weight box.
bool HorseEntryPanel::readBody(HorseFields& fields) {
    const BodyReading reading = readHorseBody(bodyTexts());
    if (!reading.body) {
        showMessage(this, fromStd(reading.message));
        QWidget* at = reading.field == BodyField::Meals   ? static_cast<QWidget*>(m_meals)
                      : reading.field == BodyField::Stall ? static_cast<QWidget*>(m_stall)
                                                          : m_weight;
        at->setFocus();
        return false;
    }
    fields.body = reading.body;
    return true;
}

// Runs only after a successful write, which is why the message opens with "저장했습니다"; the warning
// never undoes the save.
void HorseEntryPanel::warnAboutSexAndStage(const HorseFields& fields) {
    if (!fields.body)
        return;
    if (const auto warning = sexStageWarning(fields.body->sex, fields.stagePosition))
        showMessage(this, QStringLiteral("저장했습니다. 다만 %1").arg(fromStd(*warning)));
}

// setChecked emits toggled only on a change, so onPregnancyAttemptChanged is called directly to
// show the rows and re-enable the 분만일 boxes even when Check1 was already ticked.
void HorseEntryPanel::showBreedingDates(const LoadedHorse& horse) {
    if (!horse.pregnancyAttempt) {
        setPregnancyAttempt(false);
        return;
    }
    setPregnancyAttempt(true);
    setRowTexts(m_combo2, horse.breeding);
    setRowTexts(m_combo4, horse.foaling);
    setRowTexts(m_combo3, horse.weaning);
    onPregnancyAttemptChanged(true);
}

// Counterpart of showHorse's locking: re-enables the breed buttons, the birth boxes and the name
// box.
void HorseEntryPanel::enableNewHorseEntry() {
    for (std::size_t i = 0; i < 3; ++i) {
        m_option1[i]->setEnabled(true);
        m_combo1[i]->setEnabled(true);
    }
    m_text2->setEnabled(true);
}

void HorseEntryPanel::hideDates() {
    m_image1->hide();
}

void HorseEntryPanel::setNameEnabled(bool enabled) {
    m_text2->setEnabled(enabled);
}

void HorseEntryPanel::setRegisterEnabled(bool enabled) {
    m_registerButton->setEnabled(enabled);
}

bool HorseEntryPanel::pregnancyAttempt() const {
    return m_check1->isChecked();
}

void HorseEntryPanel::setPregnancyAttempt(bool ticked) {
    m_check1->setChecked(ticked);
}

// Shows or hides the frame and all nine breeding-date boxes together; only ticking re-enables the
// 분만일 boxes.
void HorseEntryPanel::onPregnancyAttemptChanged(bool ticked) {
    m_image1->setVisible(ticked);
    for (std::size_t i = 0; i < 3; ++i) {
        m_combo2[i]->setVisible(ticked);
        m_combo3[i]->setVisible(ticked);
        m_combo4[i]->setVisible(ticked);
        if (ticked)
            m_combo4[i]->setEnabled(true);
    }
}

// Copies the raw texts without checking; horseLabel and fieldTexts pass -1 because they do not use
// the stage position.
HorseEntry HorseEntryPanel::entry(int stagePosition) const {
    HorseEntry entry;
    entry.name = m_text2->text().toStdString();
    entry.number = m_text4->text().toStdString();
    entry.birth = rowTexts(m_combo1);
    entry.breedButton = m_breedGroup->checkedId();
    entry.pregnancyAttempt = pregnancyAttempt();
    entry.stagePosition = stagePosition;
    entry.breeding = rowTexts(m_combo2);
    entry.foaling = rowTexts(m_combo4);
    entry.weaning = rowTexts(m_combo3);
    return entry;
}

QString HorseEntryPanel::name() const {
    return m_text2->text();
}

QString HorseEntryPanel::ageText() const {
    return m_ageLabel->text();
}

void HorseEntryPanel::focusField(EntryField field) {
    switch (field) {
    case EntryField::Name:
        (m_text2->isEnabled() ? m_text2 : m_text4)->setFocus();
        break;
    case EntryField::Number:
        m_text4->setFocus();
        break;
    case EntryField::Birth:
        m_combo1[0]->setFocus();
        break;
    case EntryField::Breeding:
        m_combo2[0]->setFocus();
        break;
    case EntryField::Foaling:
        m_combo4[0]->setFocus();
        break;
    case EntryField::Weaning:
        m_combo3[0]->setFocus();
        break;
    }
}

// `except` names the horse being modified, so a horse keeping its own 마번 is no clash. Callers run
// this after lockRegistration inside their transaction, so the check and the write that follows
// share the lock.
bool HorseEntryPanel::numberTaken(const HorseFields& fields, std::optional<std::int64_t> except) {
    const auto holder = numberClash(m_db, fields.number, except);
    if (!holder)
        return false;
    // Two horses of one number would make a search by that number find only one of them.
    showMessage(this,
                QStringLiteral("이미 다른 개체가 쓰는 마번입니다: %1 (마명: %2, 번호: %3)\n"
                               "다른 마번을 입력하거나 비워 두십시오.")
                    .arg(m_text4->text().trimmed(), fromStd(holder->name), QString::number(holder->id)));
    // Reports true after showing the message, and the caller abandons its write.
    focusField(EntryField::Number);
    return true;
}

// A blank name skips the check. Only records whose name equals `name` exactly count, and a store
// failure refuses the registration rather than risk a silent duplicate.
bool HorseEntryPanel::confirmSameName(const std::string& name) {
    if (trimmed(name).empty())
        return true;
    std::vector<FoundHorse> same;
    try {
        for (FoundHorse& horse : findHorseRecords(m_db, name))
            if (horse.name == name)
                same.push_back(std::move(horse));
    } catch (const StoreError& error) {
        showMessage(this, QStringLiteral("같은 마명의 개체를 찾지 못해 등록하지 않았습니다.\n원인: %1")
                              .arg(QString::fromStdString(error.what())));
        return false;
    }
    if (same.empty())
        return true;
    QStringList lines;
    for (const FoundHorse& horse : same)
        lines << QStringLiteral("  ") + QString::fromStdString(horseIdentity(horse));
    // The default answer is 아니요, so dismissing the question does not register the horse.
    const bool yes =
        askQuestion(
            this,
            QStringLiteral("같은 마명의 개체가 이미 있습니다.\n%1\n그래도 새 개체로 등록하시겠습니까? 검색과 "
                           "명령행에서는 이 마명으로 개체를 하나로 고를 수 없게 되므로, 마번을 함께 "
                           "넣어 두십시오.")
                .arg(lines.join(QStringLiteral("\n"))),
            {Answer::Yes, Answer::No}, Answer::No) == Answer::Yes;
    if (!yes)
        focusField(EntryField::Name);
    return yes;
}

// Order of steps: form fields, then the body boxes, then the same-name question, which is asked
// before the transaction opens so no lock is held while the dialog waits. The 마번 check and the
// insert follow under the lock, and an early return leaves the transaction uncommitted.
HorseEntryPanel::Written HorseEntryPanel::writeNewHorse(int stagePosition) {
    EntryReading reading = readRegisterEntry(entry(stagePosition));
    if (!reading.ok()) {
        showMessage(this, fromStd(reading.error->message));
        focusField(reading.error->field);
        return Written::Refused;
    }
    if (!readBody(*reading.fields))
        return Written::Refused;
    if (!confirmSameName(reading.fields->name))
        return Written::Refused;
    try {
        Transaction transaction(m_db);
        lockRegistration(m_db);
        if (numberTaken(*reading.fields, std::nullopt))
            return Written::Refused;
        tavolin::registerHorse(m_db, *reading.fields);
        transaction.commit();
    } catch (const StoreError& error) {
        showStoreFailure(this, QStringLiteral("개체를 등록하지 못했습니다."), error);
        return Written::Refused;
    }
    // The sex-and-stage warning comes only after the commit succeeded.
    warnAboutSexAndStage(*reading.fields);
    return Written::Done;
}

// Same order as writeNewHorse, without the same-name question, since a 수정 keeps the name.
// `written` starts as Gone and changes only when modifyLoadedHorse returns.
HorseEntryPanel::Written HorseEntryPanel::writeHorse(std::int64_t id, int stagePosition,
                                                     std::int64_t loadedVersion) {
    EntryReading reading = readModifyEntry(entry(stagePosition));
    if (!reading.ok()) {
        showMessage(this, fromStd(reading.error->message));
        focusField(reading.error->field);
        return Written::Refused;
    }
    if (!readBody(*reading.fields))
        return Written::Refused;
    CheckedWrite written = CheckedWrite::Gone;
    try {
        Transaction transaction(m_db);
        lockRegistration(m_db);
        if (numberTaken(*reading.fields, id))
            return Written::Refused;
        written = modifyLoadedHorse(m_db, id, *reading.fields, loadedVersion);
        transaction.commit();
    } catch (const StoreError& error) {
        showStoreFailure(this, QStringLiteral("개체를 수정하지 못했습니다."), error);
        return Written::Refused;
    }
    // Said nothing here: the caller asks whether to overwrite, using loadedVersion as its point of
    // comparison.
    if (written == CheckedWrite::ChangedElsewhere)
        return Written::ChangedElsewhere;
    // The stored record vanished since it was loaded; RecordGone lets the caller drop what it had
    // loaded.
    if (written == CheckedWrite::Gone) {
        showMessage(this, QStringLiteral("불러온 개체가 더 이상 저장되어 있지 않아 수정하지 못했습니다."));
        return Written::RecordGone;
    }
    warnAboutSexAndStage(*reading.fields);
    return Written::Done;
}

// The question names the horse from the fields as they now show, not from the stored record. The
// default is 아니요, and any other answer deletes nothing.
bool HorseEntryPanel::deleteHorse(std::int64_t id) {
    if (askQuestion(this,
                    QStringLiteral(
                        "다음 개체를 삭제하시겠습니까?\n%1\n저장된 사양도 함께 지워지며 되돌릴 수 없습니다.")
                        .arg(horseLabel(id)),
                    {Answer::Yes, Answer::No}, Answer::No) != Answer::Yes)
        return false;
    try {
        tavolin::deleteHorse(m_db, id);
    } catch (const StoreError& error) {
        showStoreFailure(this, QStringLiteral("개체를 삭제하지 못했습니다."), error);
        return false;
    }
    return true;
}

// Blank parts are left out; for example, a name "A", no 마번 and id 7 give "마명: A, 번호: 7".
QString HorseEntryPanel::horseLabel(std::optional<std::int64_t> id) const {
    const HorseEntry entry = this->entry(-1);
    QStringList parts;
    if (!QString::fromStdString(entry.name).trimmed().isEmpty())
        parts << QStringLiteral("마명: %1").arg(QString::fromStdString(entry.name));
    if (!QString::fromStdString(entry.number).trimmed().isEmpty())
        parts << QStringLiteral("마번: %1").arg(QString::fromStdString(entry.number));
    if (id)
        parts << QStringLiteral("번호: %1").arg(*id);
    return parts.join(QStringLiteral(", "));
}

void HorseEntryPanel::setChangedElsewhere(bool shown) {
    m_changedElsewhere->setVisible(shown);
}

// isHidden reports this label's own flag, so the answer holds even while the panel itself is not
// on screen.
bool HorseEntryPanel::changedElsewhereShown() const {
    return !m_changedElsewhere->isHidden();
}

void HorseEntryPanel::setStatus(const QString& text) {
    m_status->setText(text);
}

// Order: weight, meals, sex, stall, name, number, breed, Check1, then the three birth texts, 11
// entries in all. A ticked Check1 adds the nine breeding texts, 20 in all. setWeightText relies on
// the weight coming first.
QStringList HorseEntryPanel::fieldTexts() const {
    const HorseEntry shown = entry(-1);
    const HorseBodyTexts body = bodyTexts();
    QStringList texts{QString::fromStdString(body.weight), QString::fromStdString(body.meals),
                      QString::number(body.sexOption),     QString::fromStdString(body.stall),
                      QString::fromStdString(shown.name),  QString::fromStdString(shown.number),
                      QString::number(shown.breedButton),  QString::number(shown.pregnancyAttempt ? 1 : 0)};
    const auto addRow = [&texts](const DateRowTexts& row) {
        texts << QString::fromStdString(row.year) << QString::fromStdString(row.month)
              << QString::fromStdString(row.day);
    };
    addRow(shown.birth);
    // Hidden date rows are neither shown nor written.
    if (shown.pregnancyAttempt) {
        addRow(shown.breeding);
        addRow(shown.foaling);
        addRow(shown.weaning);
    }
    return texts;
}

// Until the first markUnedited the snapshot is empty while fieldTexts has at least 11 entries, so
// edited() reports true.
bool HorseEntryPanel::edited() const {
    return fieldTexts() != m_unedited;
}

void HorseEntryPanel::markUnedited() {
    m_unedited = fieldTexts();
}

} // namespace tavolin
