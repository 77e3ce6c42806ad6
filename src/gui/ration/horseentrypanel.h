#pragma once

#include "core/dates.h"
#include "core/horses/horseentry.h"
#include "core/horses/horseload.h"

#include <QGroupBox>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tavolin {

class Database;

// The horse entry 개체정보: name, number, birth date, breed, age and record number, the pregnancy attempt
// with its date rows (종부일, 분만일, 이유일), and the commands 개체등록, 수정, 삭제. It shows a loaded horse
// and reads, checks and writes what is typed; the window decides what is loaded afterwards.
class HorseEntryPanel : public QGroupBox {
    Q_OBJECT

public:
    explicit HorseEntryPanel(Database& db, QWidget* parent = nullptr);

    // Fills the year, month and day lists of every date row; each row then shows "선택".
    void fillDateLists(int currentYear);
    // The entry of a new horse: empty name and number, breed 더러브렛, no age or record number, Check1
    // cleared, birth date `today`, the date rows "선택", 수정 and 삭제 disabled.
    void reset(const Date& today);
    // Shows the horse's fields (not its dates of breeding), for modifying; 개체등록 is disabled.
    void showHorse(const LoadedHorse& horse);
    // Ticks Check1 as the horse has it and fills its date rows.
    void showBreedingDates(const LoadedHorse& horse);
    // Re-opens breed, birth date and name for a new horse.
    void enableNewHorseEntry();
    // Hides the picture of the date rows.
    void hideDates();
    void setNameEnabled(bool enabled);
    void setRegisterEnabled(bool enabled);

    bool pregnancyAttempt() const;
    // Setting Check1 shows or hides Image1 and the date rows.
    void setPregnancyAttempt(bool ticked);

    // What the controls hold, the stage list's position given by the window.
    HorseEntry entry(int stagePosition) const;
    // The weight, meals, sex and stall boxes as typed.
    HorseBodyTexts bodyTexts() const;
    // "실측 512 kg" or "표준 580 kg": the weight the requirement uses for what the boxes hold now (the
    // breed's standard while the weight box is empty or not yet a weight).
    QString usedWeightText() const;
    // Puts a weight into the 체중 box (the weight now stored for the horse).
    void setWeightText(const QString& kg);
    // For a growing horse, the current weight beside the mature one the box holds (measured: a recent
    // weighing, else the growth curve's); empty for other stages.
    void showGrowingWeight(std::optional<double> currentKg, bool measured);
    QString name() const;
    QString ageText() const;
    void focusField(EntryField field);

    // 개체등록, 수정 and 삭제 on the store, `stagePosition` from the stage list. Each says why when it
    // cannot write, and moves the focus to a field at fault. A 마번 another horse bears is refused, also
    // when another program registers it at the same moment. A 수정 names the counter of the fields as
    // loaded (`loadedVersion`): a horse another program wrote since is not overwritten (ChangedElsewhere,
    // nothing said), for the caller to ask about.
    enum class Written { Refused, Done, RecordGone, ChangedElsewhere };
    Written writeNewHorse(int stagePosition);
    Written writeHorse(std::int64_t id, int stagePosition, std::int64_t loadedVersion);
    // Asks first (예/아니요), naming the horse.
    bool deleteHorse(std::int64_t id);
    // The horse on the entry for a question: "마명: …, 마번: …, 번호: …" (the parts it has).
    QString horseLabel(std::optional<std::int64_t> id) const;
    // The quiet line under the commands that says what the last 개체등록, 수정 or 삭제 did; empty clears it.
    void setStatus(const QString& text);
    // The line that says another program wrote the horse being edited here (shown) or nothing (hidden).
    void setChangedElsewhere(bool shown);
    bool changedElsewhereShown() const;

    // Whether the fields differ from what they showed when last marked (after a load or a reset): the
    // stage list is not one of them, the ration's question covers it.
    bool edited() const;
    void markUnedited();

signals:
    void newHorseClicked();
    void registerClicked();
    void modifyClicked();
    void deleteClicked();

private:
    void onPregnancyAttemptChanged(bool ticked);
    void updateUsedWeight();
    // Reads the weight, meals and sex boxes into `fields`; false (after saying why) when they cannot be
    // stored. A sex that contradicts the stage is said as a warning after the write, not refused.
    bool readBody(HorseFields& fields);
    void warnAboutSexAndStage(const HorseFields& fields);
    bool numberTaken(const HorseFields& fields, std::optional<std::int64_t> except);
    // A name other horses bear already: asks whether to register one more (예/아니요), naming them.
    bool confirmSameName(const std::string& name);
    // What every field shows, the weight box first.
    QStringList fieldTexts() const;

    Database& m_db;
    QGridLayout* m_grid = nullptr;
    QLineEdit* m_text2 = nullptr;
    QLineEdit* m_text4 = nullptr;
    std::array<QComboBox*, 3> m_combo1{};
    std::array<QRadioButton*, 3> m_option1{};
    QButtonGroup* m_breedGroup = nullptr;
    QCheckBox* m_check1 = nullptr;
    QFrame* m_image1 = nullptr;
    std::array<QComboBox*, 3> m_combo2{};
    std::array<QComboBox*, 3> m_combo3{};
    std::array<QComboBox*, 3> m_combo4{};
    QLabel* m_ageLabel = nullptr;
    QLabel* m_numberLabel = nullptr;
    QLineEdit* m_weight = nullptr;
    QLabel* m_usedWeight = nullptr;
    std::optional<double> m_growingCurrentKg;
    bool m_growingMeasured = false;
    QLabel* m_status = nullptr;
    QLabel* m_changedElsewhere = nullptr;
    QComboBox* m_meals = nullptr;
    QComboBox* m_sex = nullptr;
    QLineEdit* m_stall = nullptr;
    QPushButton* m_newButton = nullptr;
    QPushButton* m_registerButton = nullptr;
    QPushButton* m_modifyButton = nullptr;
    QPushButton* m_deleteButton = nullptr;
    QStringList m_unedited;
};

} // namespace tavolin
