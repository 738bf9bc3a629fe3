#pragma once

#include "calc/springback.h"
#include "core/job.h"
#include "core/springbackmeasurement.h"
#include "ui/kit/dialogwindow.h"
#include "ui/kit/windownames.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace kalmero {

class Forms;
class TextBox;

// What the springback window knows of the job, for the experience of
// earlier measurements of its grade and section: the texts a journal entry
// keeps, and the job and settings its infeed is computed for.
struct SpringbackJob
{
    QString sectionText;
    QString grade;
    QString batch;
    calc::BendJob job;
    calc::PassPlanSettings settings;
    // The decimals of the machine's infeed scale.
    int decimals = 1;
};

// The window „Rückfederung“: from the job of the main window (material,
// machine, roll, desired radius) and its own fields (grade, section,
// certificate, batch) it shows the radius to bend to under load and the
// infeed for it, the band of infeeds the grade's yield strengths span, the
// infeed on the machine's scale, and a pass plan that never over-bends;
// after a measurement on the main window, the batch's effective yield
// strength and the infeed for the next part. It computes with the
// procedures of calc/springback.h and writes nothing into the main window.
class FrmRueck : public DialogWindow
{
    Q_OBJECT

public:
    static constexpr Window name = Window::frmrueck;

    // Opens the material dialog, whose OK hands its record to setGrade().
    using OpenGrades = std::function<void()>;

    // The scale setting is remembered per machine in the settings file.
    FrmRueck(const Job &mainJob, Forms &forms, const QString &settingsFile, OpenGrades openGrades);

    struct Ui
    {
        QLabel *lbwerkstoff, *lbstreckgrenze, *lbemodul, *lbzeugnis, *lbcharge;
        TextBox *txtwerkstoff, *txtstreckgrenze, *txtemodul, *txtzeugnis, *txtcharge;
        QPushButton *werkstoff;
        QLabel *lbquerschnitt, *lbwand, *lbbreite, *lbskala, *lbtoleranz;
        QComboBox *querschnitt, *skala;
        TextBox *txtwand, *txtbreite, *txttoleranz;
        // The job of the main window, and what is missing for a result.
        QLabel *lbauftrag, *lbfehlt;
        QLabel *lblast, *lbdzlast, *lbslast, *lbgeometrisch, *lbskalawert, *lbbandvon, *lbbandbis, *lbband;
        TextBox *txtlast, *txtdzlast, *txtslast, *txtskalawert, *txtbandvon, *txtbandbis;
        QListWidget *durchgaenge;
        QLabel *lbnaechstes;
        QLabel *lbeingestellt, *lbgemessen, *lbwirksam, *lbnaechstesteil;
        TextBox *txteingestellt, *txtgemessen, *txtwirksam, *txtnaechstesteil;
        QPushButton *schliessen;
        QLabel *heading1, *heading2, *heading3, *heading4;
    } ui;

    // The sections of the pick list "Querschnitt", in its order.
    static QString shapeName(calc::SectionShape shape);

    // The record chosen in the material dialog: designation, minimum yield
    // strength and modulus as its fields show them.
    void setGrade(const QStringList &fields);

    // "NEU" on the main window: the window's own fields empty, the plan
    // forgotten; the scale stays as remembered for the machine.
    void clear();

    // The last measurement the window took, for a journal entry; none
    // before the first one and after clear().
    std::optional<SpringbackMeasurement> lastMeasurement() const;
    // The measurement the main window's radius reached and the infeed set
    // give now, before the window has taken it; none while an input is
    // missing.
    std::optional<SpringbackMeasurement> currentMeasurement() const;
    // The job as the window reads it; none while an input is missing.
    std::optional<SpringbackJob> job() const;
    // The infeed set for the part measured, as the window shows it; none
    // while it or an input is missing.
    std::optional<double> infeedSet() const;

    // The infeed scale in mm that the window works to.
    double scaleStep() const;

    // The main window's job has changed.
    void setMainJob(const Job &job);
    // What the journal knows of the machine with this shaft distance; none
    // where it does not know it (the plan then assumes a conservative
    // default).
    void setMachineKnowledge(double shaftDistance, const std::optional<calc::MachineKnowledge> &knowledge);
    // The main window has evaluated a reading: the radius it reached
    // calibrates the batch.
    void measurementTaken(const Job &evaluated);

signals:
    // A measurement was taken (see lastMeasurement()), after the window has
    // shown its results.
    void measured(const kalmero::SpringbackMeasurement &measurement);
    // An input of the window or of the main window's job changed; job() tells
    // what the window reads now.
    void inputsChanged();

private:
    void buildInputs();
    void buildResults();
    void buildPlan();
    // Reads every input again and shows what follows from it.
    void recompute();
    // The job changed: a plan of the old job means nothing for it.
    void jobChanged();
    void shapeChanged();
    void machineChanged();
    void scaleChosen();
    void clearResults();

    struct Inputs;
    // The inputs, or the line that names what is missing.
    std::optional<Inputs> readInputs(QStringList &missing) const;
    // The infeed typed as set for the measured part, from the finest step of
    // a scale to the deepest the machine's geometry allows; else none, and
    // the reason added to the list.
    std::optional<double> readInfeedSet(const Inputs &in, QStringList &wrong) const;
    // The measurement the main window's radius reached and the infeed set
    // give, or none and the reasons added to the list.
    std::optional<SpringbackMeasurement> measurement(QStringList &wrong) const;
    // The line of what is missing or wrong; hidden when nothing is.
    void showWrong(const QStringList &why);
    QString format(double value, int decimals) const;
    QString sectionText(const calc::Section &section) const;
    int scaleDecimals() const;

    // The main window's job as last handed over.
    Job m_mainJob;
    Forms &m_forms;
    QString m_settingsFile;
    OpenGrades m_openGrades;

    // The passes measured in this job, in their order.
    struct Pass
    {
        double infeedSet = 0;
        double measuredOuterRadius = 0;
    };
    QList<Pass> m_passes;
    std::optional<SpringbackMeasurement> m_last;
    // The operator typed the infeed set: the plan no longer writes it.
    bool m_infeedTyped = false;
    // The machine as the journal last told it, for its shaft distance.
    double m_knownShaftDistance = 0;
    std::optional<calc::MachineKnowledge> m_machine;
    bool m_loadingScale = false;
};

} // namespace kalmero

Q_DECLARE_METATYPE(kalmero::SpringbackMeasurement)
