#include "app/program.h"

#include "core/numbertext.h"
#include "helix/frmwendel.h"
#include "helix/helixwiring.h"
#include "journal/jobentries.h"
#include "journal/journal.h"
#include "journal/journalwiring.h"
#include "journal/ordermeasurements.h"
#include "masterdata/masterdatawiring.h"
#include "masterdata/server.h"
#include "masterdata/storethread.h"
#include "masterdata/tabledialog.h"
#include "print/frmdruck.h"
#include "print/printwiring.h"
#include "sketch/sketchdrawing.h"
#include "sketch/sketchpanel.h"
#include "springback/frmrueck.h"
#include "springback/springbackwiring.h"
#include "ui/kit/forms.h"
#include "ui/kit/look.h"
#include "ui/kit/textbox.h"
#include "ui/kit/twips.h"
#include "ui/main/eingang.h"
#include "ui/main/frmradius.h"
#include "ui/main/hinweis.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QIcon>
#include <QIconEngine>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyleFactory>
#include <QTranslator>

#include <cmath>

namespace kalmero {

namespace {

// The helix radius of the open helix window, or an empty text; looking must
// not open one.
QString helixRadius(const Forms &forms)
{
    const FrmWendel *helix = forms.find<FrmWendel>();
    return helix ? helix->field(&helix::HelixSheet::R)->text() : QString();
}

// What the open springback window knows of the measurement the main window
// has just evaluated, for its journal entry.
std::optional<SpringbackMeasurement> springbackMeasurement(const Forms &forms)
{
    const FrmRueck *window = forms.find<FrmRueck>();
    return window ? window->currentMeasurement() : std::nullopt;
}

// What the open springback window knows of the job, for the job sheet: the
// grade, the section and the infeed set on the machine for the part measured;
// a row it does not know stays empty.
QList<JobSheetValue> springbackSheetValues(const FrmRueck &window, const calc::Separators &seps)
{
    const std::optional<SpringbackJob> job = window.job();
    // The part measured last; before the first, the one being measured.
    std::optional<SpringbackMeasurement> measured = window.lastMeasurement();
    if (!measured)
        measured = window.currentMeasurement();
    const auto number = [&seps](double value, int decimals) {
        return qtext(calc::FormatReal(calc::RoundHalfEven(value, decimals), seps));
    };
    const QString mm = QStringLiteral("mm");
    QList<JobSheetValue> values;
    const QString grade = job ? job->grade : measured ? measured->grade : QString();
    const QString batch = job ? job->batch : measured ? measured->batch : QString();
    values << JobSheetValue{QStringLiteral("Werkstoff"), grade.trimmed(), QString()}
           << JobSheetValue{QStringLiteral("Charge"), batch.trimmed(), QString()};
    if (const std::optional<calc::Section> section = job ? std::optional(job->job.section)
            : measured                                   ? std::optional(measured->section)
                                                         : std::nullopt) {
        values << JobSheetValue{QStringLiteral("Querschnitt"), FrmRueck::shapeName(section->shape), QString()};
        if (section->width > 0)
            values << JobSheetValue{QStringLiteral("Breite"), number(section->width, 2), mm};
        if (section->wall > 0)
            values << JobSheetValue{QStringLiteral("Wanddicke"), number(section->wall, 2), mm};
    }
    if (measured)
        values << JobSheetValue{QStringLiteral("eingestellte Zustellung"),
                                number(measured->infeedSet, job ? job->decimals : 2), mm};
    return values;
}

// The experience line stands under the sketch, in its footnote; when the
// screen leaves the sketch no room, it stands below the laid-out main window.
constexpr QRect kExperiencePlace(120, 8130 + 120, 11640, 615);

} // namespace

Program::Program()
    : m_journal(std::make_unique<journal::Journal>())
    , m_forms(std::make_unique<Forms>())
{
    registerMainWindow();
    showMainWindow();
    attachSketch();
    wireMasterData();
    wireSpringback();
    wireHelix();
    wirePrint();
    registerJournal(
        *m_forms, *m_eingang, *m_journal, [this] { return helixRadius(*m_forms); },
        [this] { return springbackMeasurement(*m_forms); });
    attachExperience();

    // Unloading the main window ends the program, by the deadline "Ende"
    // began when it asked the journal.
    QObject::connect(m_forms.get(), &Forms::unloaded, m_forms.get(), [this](Window window) {
        if (window != Window::Eingang)
            return;
        m_endDeadline = m_journal->endDeadline().value_or(QDeadlineTimer(journal::Journal::kEndWaitMs));
        QCoreApplication::quit();
    });
}

void Program::registerMainWindow()
{
    Forms &forms = *m_forms;
    forms.registerForm(Window::Eingang, [&forms] { return new Eingang(forms); });
    forms.registerForm(Window::hinweis, [&forms] { return new Hinweis(forms); });
    forms.registerForm(Window::frmradius, [this, &forms] {
        auto *dialog = new FrmRadius(*m_eingang, forms);
        followInfeedDialog(*dialog);
        QObject::connect(dialog, &FrmRadius::infeedComputed, dialog, [this] { askJobExperience(); });
        return dialog;
    });
}

void Program::showMainWindow()
{
    m_eingang = m_forms->show<Eingang>();
    // Maximized; without a window manager that alone would not fill the screen.
    if (QScreen *screen = m_eingang->screen())
        m_eingang->setGeometry(screen->availableGeometry());
    m_eingang->setWindowState(Qt::WindowMaximized);
    QObject::connect(m_eingang->ui.zustellung, &QPushButton::clicked, m_eingang,
                     [this] { FrmRadius::open(*m_forms, *m_eingang); });
}

void Program::wireMasterData()
{
    registerMasterData(*m_forms, *m_eingang, [this](const QStringList &fields) {
        // A grade chosen for the springback window.
        if (FrmRueck *springback = m_forms->find<FrmRueck>()) {
            springback->setGrade(fields);
            Forms::bringToFront(springback);
            askJobExperience();
        }
    });
}

void Program::wireSpringback()
{
    registerSpringback(
        *m_forms, *m_eingang, settingsFile(), [this] { TableDialog::open(*m_forms, gradeDialog); },
        [this](FrmRueck &window) {
            // A measurement taken is one more the experience learns from.
            QObject::connect(&window, &FrmRueck::measured, &window, [this] { askJobExperience(); });
            QObject::connect(&window, &FrmRueck::inputsChanged, &window, [this] { withdrawOutdatedExperience(); });
            learnMachine(window, *m_eingang, *m_journal);
        });
    // A reading is held against the grade and the infeed set where the
    // springback window knows them; the main window alone knows neither.
    m_eingang->setReadingKnowledge([this] {
        ReadingKnowledge known;
        if (const FrmRueck *window = m_forms->find<FrmRueck>()) {
            known.infeedSet = window->infeedSet();
            if (const std::optional<SpringbackJob> job = window->job()) {
                known.grade = job->job;
                known.machine = job->settings.machine;
            }
        }
        return known;
    });
}

void Program::wireHelix()
{
    registerHelix(*m_forms, *m_eingang, [this](const QString &radius, const QString &helixRadius) {
        // The operator only confirms the radius there.
        auto *dialog = m_forms->show<FrmRadius>();
        if (!dialog)
            return;
        dialog->ui.radius->setText(radius);
        dialog->ui.labelw->show();
        dialog->ui.wr->show();
        dialog->ui.wr->setText(helixRadius);
        dialog->ui.Label2->show();
        dialog->ui.radius->setLocked(true);
    });
}

void Program::wirePrint()
{
    registerPrint(
        *m_forms, *m_eingang, [this] { return helixRadius(*m_forms); },
        [this](const Job &rows, const QString &helixRadius) {
            m_journal->record(journal::printEntry(rows, helixRadius, m_eingang->job()), rows.separators());
        },
        pdfSources());
}

Program::~Program()
{
    // One deadline for everything the end waits for (the journal's entries,
    // the connections the stores' threads close), however many windows are
    // open: what the server has not taken by then waits in the outbox.
    const QDeadlineTimer deadline = m_endDeadline.value_or(QDeadlineTimer(journal::Journal::kEndWaitMs));
    StoreThread::endBy(deadline);
    m_journal->endBy(deadline);
    m_forms.reset();
    m_journal.reset();
}

FrmDruck::PdfSources Program::pdfSources() const
{
    FrmDruck::PdfSources sources;
    // The drawing as the panel shows it now, laid out anew on the page.
    sources.sketch = [this]() -> SketchPainter {
        SketchDrawing drawing = m_sketch->drawing();
        drawing.setMedium(SketchDrawing::Medium::Paper);
        const QFont font = m_sketch->font();
        return [drawing, font](QPainter &painter, const QRect &place) mutable {
            drawing.layout(place, font);
            drawing.paint(painter);
        };
    };
    sources.measurements = [](const QString &order) -> std::optional<QList<JobSheetMeasurement>> {
        const auto found = journal::measurementsOfOrder(order);
        if (!found)
            return std::nullopt;
        QList<JobSheetMeasurement> rows;
        for (const journal::OrderMeasurement &m : *found)
            rows << JobSheetMeasurement{m.time, m.reading, m.radiusReached, m.correction};
        return rows;
    };
    sources.springback = [this]() -> QList<JobSheetValue> {
        const FrmRueck *window = m_forms->find<FrmRueck>();
        return window ? springbackSheetValues(*window, m_eingang->job().separators()) : QList<JobSheetValue>();
    };
    sources.settingsFile = settingsFile();
    return sources;
}

void Program::attachSketch()
{
    m_sketch = new SketchPanel(*m_eingang);
    m_sketch->setJob(m_eingang->job());
    QObject::connect(m_eingang, &Eingang::jobChanged, m_sketch, &SketchPanel::setJob);
    QObject::connect(m_forms.get(), &Forms::unloaded, m_sketch, [this](Window window) {
        if (window == Window::frmradius)
            m_sketch->setPreviewRadius(std::nullopt);
    });
}

void Program::followInfeedDialog(FrmRadius &dialog)
{
    // The radius typed into the open dialog is shown before OK writes it;
    // once the dialog is gone the main window's radius is shown again.
    if (!m_sketch)
        return;
    QPointer<SketchPanel> sketch = m_sketch;
    sketch->setPreviewRadius(dialog.ui.radius->text());
    QObject::connect(dialog.ui.radius, &QLineEdit::textChanged, sketch,
                     [sketch](const QString &radius) { sketch->setPreviewRadius(radius); });
}

std::optional<ExperienceJob> Program::experienceJob() const
{
    // The springback line, where the window knows grade and section: it
    // holds at any radius and machine, and gives the infeed for this one; the
    // like jobs' line is for jobs without springback data (no window, or a
    // grade and section never measured with it).
    if (const FrmRueck *window = m_forms->find<FrmRueck>())
        if (const std::optional<SpringbackJob> job = window->job(); job && !job->grade.trimmed().isEmpty())
            return journal::SpringbackQuery{job->grade,
                                            job->sectionText,
                                            job->batch,
                                            job->job,
                                            job->settings,
                                            job->decimals,
                                            journal::likeJobs(m_eingang->job())};
    if (const std::optional<journal::ExperienceQuery> like = journal::likeJobs(m_eingang->job()))
        return *like;
    return std::nullopt;
}

void Program::askJobExperience()
{
    m_experienceFor = experienceJob();
    if (!m_experienceFor) {
        m_showExperience(QString());
        return;
    }
    std::visit([this](const auto &query) { m_journal->askExperience(query); }, *m_experienceFor);
}

void Program::withdrawOutdatedExperience()
{
    if (m_experienceFor && experienceJob() != m_experienceFor) {
        m_experienceFor.reset();
        m_showExperience(QString());
    }
}

void Program::attachExperience()
{
    // The experience of like jobs, as information beside the job: it changes no field.
    auto *line = new QLabel(m_eingang);
    line->setObjectName("erfahrung");
    line->setGeometry(
        twipsRect(kExperiencePlace.x(), kExperiencePlace.y(), kExperiencePlace.width(), kExperiencePlace.height()));
    line->setWordWrap(true);
    line->setAutoFillBackground(true);
    line->setContentsMargins(6, 2, 6, 2);
    QPalette p = line->palette();
    p.setColor(QPalette::Window, look::lightYellow);
    p.setColor(QPalette::WindowText, Qt::black);
    line->setPalette(p);
    line->hide();
    m_showExperience = [this, line](const QString &text) {
        m_sketch->setFootnote(text);
        line->setText(text);
        line->setVisible(!text.isEmpty() && !m_sketch->isVisibleTo(m_eingang));
        // A line taken away takes its tip with it.
        if (text.isEmpty()) {
            line->setToolTip(QString());
            m_sketch->setToolTip(QString());
        }
    };
    QObject::connect(m_sketch, &SketchPanel::placed, line,
                     [line](bool sketchShown) { line->setVisible(!sketchShown && !line->text().isEmpty()); });
    // An answer for a job that has changed since it was asked counts no more.
    QObject::connect(m_journal.get(), &journal::Journal::experienceFound, line, [this](const QString &text) {
        if (m_experienceFor)
            m_showExperience(text);
    });
    // A new job has no experience yet.
    QObject::connect(m_eingang->ui.Command1, &QPushButton::clicked, line, [this] {
        m_experienceFor.reset();
        m_showExperience(QString());
    });
    QObject::connect(m_eingang, &Eingang::jobChanged, line, [this] { withdrawOutdatedExperience(); });
    QObject::connect(m_forms.get(), &Forms::unloaded, line, [this](Window window) {
        if (window == Window::frmrueck)
            withdrawOutdatedExperience();
    });

    // The tip says which jobs counted and what the mean correction, as the
    // line rounds it, makes of the infeed those jobs were bent with. The
    // sketch, where the line stands when the sketch is shown, has the same tip.
    const auto setTip = [this, line](const QString &tip) {
        line->setToolTip(tip);
        m_sketch->setToolTip(tip);
    };
    QObject::connect(m_journal.get(), &journal::Journal::experienceTip, line, [this, setTip](const QString &tip) {
        if (m_experienceFor)
            setTip(tip);
    });
    QObject::connect(m_journal.get(), &journal::Journal::experienceFound, line, [this, setTip](const QString &text) {
        if (text.isEmpty() || !m_experienceFor)
            setTip(QString());
    });
    QObject::connect(m_eingang->ui.Command1, &QPushButton::clicked, line, [setTip] { setTip(QString()); });
}

namespace {

// The toolkit draws dialogs and menus of its own (the printer dialog, the
// file dialogs, the context menu of every text field); they speak German, as
// the program's own windows do, whatever the desktop's language (numbers
// still follow the user's regional settings). A second start (the tests
// start the program many times) replaces those of the first.
void loadToolkitTranslations()
{
    static QPointer<QTranslator> installed;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QLocale(QLocale::German, QLocale::Germany), "qtbase", "_",
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
        installed = translator;
    } else {
        delete translator;
    }
}

// The program's icon at the sizes a window manager asks for, drawn from its
// SVG at build time (no icon engine plugin is loaded, and the start-up does
// not draw it), at other sizes and ratios when it is asked for.
class ProgramIconEngine : public QIconEngine
{
public:
    QPixmap pixmap(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        return look::picture(QStringLiteral(":/desktop/de.kalmero.Kalmero.svg"), size);
    }
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        return {QSize(16, 16), QSize(32, 32), QSize(48, 48), QSize(64, 64)};
    }
    QIconEngine *clone() const override { return new ProgramIconEngine; }
};

} // namespace

QIcon programIcon()
{
    return QIcon(new ProgramIconEngine);
}

std::unique_ptr<Program> start()
{
    QApplication::setWindowIcon(programIcon());
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QApplication::setFont(QFont("DejaVu Sans", 8));
    loadToolkitTranslations();
    return std::make_unique<Program>();
}

} // namespace kalmero
