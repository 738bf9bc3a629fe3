#pragma once

#include "calc/springback.h"
#include "core/job.h"
#include "core/springbackmeasurement.h"
#include "ui/kit/dialogwindow.h"
#include "ui/kit/windownames.h"

#include <QHash>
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
        QLabel *lbwerkstoff, *lbstreckgrenze, *lbemodul, *lbverfestigung, *lbzeugnis, *lbcharge;
        // The grade's values as the material table hands them over: shown, not typed.
        QLabel *txtwerkstoff, *txtstreckgrenze, *txtemodul, *txtverfestigung;
        TextBox *txtzeugnis, *txtcharge;
        QPushButton *werkstoff;
        QLabel *lbquerschnitt, *lbwand, *lbbreite, *lbskala, *lbtoleranz;
        QComboBox *querschnitt, *skala;
        TextBox *txtwand, *txtbreite, *txttoleranz;
        // The job of the main window, what the journal knows of the machine,
        // and what is missing for a result.
        QLabel *lbauftrag, *lbmaschine, *lbfehlt;
        // What to do: the one infeed to set, the radius to expect, the band
        // this machine can hold where the one asked for is too narrow, the
        // infeed actually set for this pass, and the next step.
        QLabel *lbeinstellen, *lbschrittweise, *lberwartet, *lbhaltbar, *lbeingestellt, *lbnaechstes;
        TextBox *txteingestellt;
        QListWidget *durchgaenge;
        // The pass measured last: the infeed it was bent with beside its
        // radius; then the batch's yield strength and the next part.
        QLabel *lbgemesseneszustellung, *txtgemesseneszustellung, *lbgemessen, *txtgemessen;
        QLabel *lbwirksam, *txtwirksam, *lbnaechstesteil, *txtnaechstesteil;
        // "Einzelheiten": the radius under load, the geometric infeed and the band.
        QPushButton *einzelheiten;
        QWidget *details;
        QLabel *lblast, *lbdzlast, *lbslast, *lbgeometrisch, *lbskalawert, *lbbandvon, *lbbandbis, *lbband;
        QLabel *txtlast, *txtdzlast, *txtslast, *txtskalawert, *txtbandvon, *txtbandbis;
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

    // Where the window stands on a screen with this available area: beside
    // the laid-out main window, covering none of its controls; with or
    // without "Einzelheiten".
    static QRect place(const QRect &available, bool details);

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
    void buildPlan();
    void buildMeasured();
    void buildDetails();
    // Shows or hides "Einzelheiten", the window growing or shrinking by them.
    void showDetails(bool shown);
    static QRect screenPlace(bool details);
    // Reads every input again and shows what follows from it, step by step.
    void recompute();
    void showJobLines();
    struct Inputs;
    struct PlanState;
    // The radius under load and its infeeds under "Einzelheiten"; false
    // where the machine cannot bend it.
    bool showLoaded(const Inputs &in);
    // The passes of the plan so far and what to do next.
    PlanState showPlan(const Inputs &in);
    void showNextStep(const Inputs &in, const PlanState &plan);
    // The band of infeeds beside the one to set, which it contains.
    void showBand(const Inputs &in, const PlanState &plan);
    void showMeasured(const PlanState &plan);
    // The band this machine holds, where the one asked for is too narrow.
    void showHoldable(const Inputs &in);
    // The job changed: the plan of this job's own measurements.
    void jobChanged();
    void shapeChanged();
    void machineChanged();
    void scaleChosen();
    void clearResults();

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
    // What the journal knows of the job's machine, or the default.
    calc::MachineKnowledge machineFor(double shaftDistance) const;

    // The main window's job as last handed over.
    Job m_mainJob;
    Forms &m_forms;
    QString m_settingsFile;
    OpenGrades m_openGrades;

    // A pass measured on the part, in its order.
    struct Pass
    {
        double infeedSet = 0;
        double measuredOuterRadius = 0;
        // The radius as the main window showed it.
        QString shownRadius;
    };
    // The passes measured per job (section, machine, roll and desired
    // radius): a measurement stays with the section it was made on, and a
    // section typed back brings its passes back.
    QHash<QString, QList<Pass>> m_passes;
    static QString jobKey(const calc::BendJob &job);
    QList<Pass> passesOf(const calc::BendJob &job) const { return m_passes.value(jobKey(job)); }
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
