#pragma once

#include "core/job.h"
#include "core/readingcheck.h"
#include "ui/kit/windownames.h"
#include "ui/main/outdatedresults.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

class QFrame;
class QLabel;
class QPushButton;

namespace kalmero {

class Forms;
class TextBox;

// The main window: its fields hold the whole state of a job as text, and the
// dialogs read and write them by name.
class Eingang : public QWidget
{
    Q_OBJECT

public:
    static constexpr Window name = Window::Eingang;

    explicit Eingang(Forms &forms);

    struct Ui
    {
        QPushButton *material, *maschine, *rolle, *werkzeug, *zustellung, *wendel;
        QPushButton *radius, *Command2, *messwert, *ende, *Command1;
        // Opens the job journal.
        QPushButton *auftragsbuch;
        // Opens the springback window.
        QPushButton *rueckfederung;
        QFrame *Frame1, *Frame2;
        QLabel *Label1, *Label2;
        QLabel *lbmat, *lbmas, *lbrolle, *lbbruecke, *lbabzug;
        TextBox *txtmat, *txtmas, *txtrolle, *txtbruecke, *txtabzug;
        QLabel *lbradius, *lbdz, *lbs, *LBAR, *LBMW, *lbzuko, *lbkwg, *lbkwl, *lbrl;
        TextBox *txtradius, *txtdz, *txts, *txtar, *txtmw, *txtzuko, *KWG, *kwl, *rl;
        // Under the results: which of them are outdated, and why.
        QLabel *lbveraltet;
        // Under the master data: the order the job belongs to.
        QFrame *Frame3;
        QLabel *lbauftrag;
        TextBox *txtauftrag;
        // Under the results: a reading held back because the job cannot give
        // its radius, what it gives and what was expected, and the button that
        // takes it all the same.
        QLabel *lbmesszweifel;
        QPushButton *uebernehmen;
    } ui;

    // The three guards of both "berechnen" buttons, in their order; false
    // when one of them has shown its notice.
    bool masterDataGuards();
    // Requires a positive number in the field; otherwise shows the message.
    bool guard(const TextBox *field, const QString &message);
    // Shows the notice dialog with the message.
    void notice(const QString &message);
    // A save of the master data failed; where it failed (the dialog's line,
    // the notice at its OK) has told it already. The first "Ende" after it
    // tells it again and keeps the program open, once for every failure not
    // yet told at an "Ende".
    void saveFailed(const QString &problem);

    // "Radius ausgeben / Zustellung korrig.": the radius reached and the
    // correction of the direct infeed from the reading in the measured-value field.
    void radiusClick();
    // "trotzdem übernehmen": evaluates the reading held back, marked as
    // confirmed against the doubt.
    void confirmReading();
    // "Messwert ausgeben": the reading the bridge gives for the radius typed.
    void messwertClick();

    // What other windows know of the bend beyond this window's fields (the
    // infeed set, the grade), asked at every evaluation; set by whoever
    // wires the windows together.
    using ReadingKnowledgeSource = std::function<ReadingKnowledge()>;
    void setReadingKnowledge(ReadingKnowledgeSource source);

    // The results were just computed from these inputs; they are shown as
    // outdated once one of the inputs changes, until computed again.
    void resultsComputed(const QList<TextBox *> &results, const QList<TextBox *> &inputs);
    // The job as the fields show it now, for whoever needs it; jobChanged()
    // says when it changes.
    Job job() const;

    // "NEU": empties the job.
    void neu();
    // "Ende": unloads every window, this one last.
    void ende();

signals:
    // A field of the job has changed, or whether a result is outdated.
    void jobChanged(const kalmero::Job &job);
    // "Radius ausgeben / Zustellung korrig." has written a correction: the
    // job as evaluated, with the reading it took, before the deduction.
    void correctionWritten(const kalmero::Job &job);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildButtons();
    void buildMasterDataPanel();
    void buildResultsPanel();
    void buildOrderRow();
    void buildReadingDoubt();
    // The measured-value button's steps, after the reading's radius is held
    // against what the job makes possible; a confirmed doubtful one is
    // evaluated all the same.
    void evaluateReading(bool confirmed);
    // This window's fields as the reading check takes them.
    ReadingJob readingJob() const;
    // The line on a reading held back: what it gives, what was expected.
    void showDoubt(const QString &reading, bool typedRadius, const std::optional<double> &radius,
                   const ReadingVerdict &verdict);
    void withdrawDoubt();
    // The expected reading for the desired radius, whenever the direct infeed changes.
    void txtdzChanged();
    // A step that writes a reading into the measured-value field: with a
    // result, a new reading, whose deduction is still to be subtracted.
    void writeReading(const std::optional<std::string> &reading);
    // Strikes outdated results through and says under them why.
    void showOutdated();
    QString inputName(const TextBox *input) const;
    // "veraltet" and the inputs that changed since the result in the field
    // was computed; empty for a current value.
    QString outdatedNote(const TextBox *field) const;
    // The field that shows each part of the job.
    TextBox *field(JobField part) const;
    void emitJobChanged();
    QStringList changedInputNames(const TextBox *field) const;

    Forms &m_forms;
    OutdatedResults m_outdated;

    // The reading the last evaluation took and the net reading it wrote back,
    // so that the deduction is subtracted once per reading; forgotten as soon
    // as anything changes the measured-value field, and on every write of it
    // by a handler, even one that leaves its text as it was.
    struct TakenReading
    {
        QString reading, net;
    };
    std::optional<TakenReading> m_takenReading;
    // See Job::readingNumber().
    int m_readingNumber = 0;
    ReadingKnowledgeSource m_readingKnowledge;
    // The radius field holds a radius the operator typed: with no reading,
    // it is the radius taken as measured.
    bool m_radiusTyped = false;
    // The failed saves no "Ende" has told yet, in their order.
    QStringList m_failedSaves;
};

} // namespace kalmero
