#include "springback/frmrueck.h"

#include "springback/springbacktexts.h"

#include "calc/infeed.h"
#include "calc/numbers.h"
#include "ui/kit/builders.h"
#include "ui/kit/fieldtext.h"
#include "ui/kit/forms.h"
#include "ui/kit/look.h"
#include "ui/kit/textbox.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSettings>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace kalmero {

namespace texts = springbacktexts;

namespace {

// The window's size; its controls stand at pixel places: two columns of
// captions and fields.
constexpr QSize kSize(592, 744);
constexpr int kLabelA = 8, kLabelAWidth = 190, kFieldA = 200, kFieldWidth = 90;
constexpr int kLabelB = 296, kLabelBWidth = 188, kFieldB = 486;
constexpr int kRowHeight = 24;
constexpr int kFullWidth = 576;

// Beside the laid-out main window (11880 twips wide) where the screen leaves
// room, else as far right as the screen allows, but never over the main
// window's measuring buttons (their right edge at 9975 twips), which the
// operator clicks while the window is open.
QRect placeOnScreen()
{
    constexpr int kBesideMain = 792 + 12, kRightOfMeasuring = 665 + 15, kTop = 24;
    const QScreen *screen = QGuiApplication::primaryScreen();
    const int right = screen ? screen->availableGeometry().right() + 1 : kBesideMain + kSize.width();
    const int left = std::max(kRightOfMeasuring, std::min(kBesideMain, right - kSize.width()));
    return QRect(QPoint(left, kTop), kSize);
}

constexpr std::array<calc::SectionShape, 4> kShapes{calc::SectionShape::RoundTube, calc::SectionShape::SolidRound,
                                                    calc::SectionShape::Rectangle, calc::SectionShape::RectangularTube};

// The scales of the middle roll's infeed, mm, and how many decimals they show.
struct Scale
{
    double step;
    int decimals;
    const char *caption;
};
constexpr std::array<Scale, 3> kScales{{{0.1, 1, "0,1 mm"}, {0.05, 2, "0,05 mm"}, {0.01, 2, "0,01 mm"}}};

// The band of yield strengths a batch of the grade may have: its minimum up to
// 1.3 times that (real yield strengths lie 10–30 % above the minimum), or the
// certificate's value ± 5 %.
constexpr double kBandAboveMinimum = 1.3;
constexpr double kCertificateSpread = 0.05;

// The tolerance of the radius the window starts with, per cent either side.
constexpr double kDefaultTolerancePercent = 0.5;

bool hasWall(calc::SectionShape shape)
{
    return shape == calc::SectionShape::RoundTube || shape == calc::SectionShape::RectangularTube;
}
bool hasWidth(calc::SectionShape shape)
{
    return shape == calc::SectionShape::Rectangle || shape == calc::SectionShape::RectangularTube;
}

// The ranges the window takes, each of values a workshop types: anything
// outside is a slip (a lost comma, a value from the wrong column of a
// certificate) and is refused with its reason, so that nothing is computed
// from it and no journal entry keeps it.
struct Range
{
    double low;
    double high;
    const char *unit;

    // False for a value that is no real number at all.
    bool contains(double v) const { return low <= v && v <= high; }
};

// A grade's values and a certificate's yield strength: the material table's
// ranges (see calc/springback.h).
constexpr Range kYieldRange{calc::kYieldStrengthRange.low, calc::kYieldStrengthRange.high, "N/mm²"};
constexpr Range kModulusRange{calc::kModulusRange.low, calc::kModulusRange.high, "N/mm²"};
// The tolerance of the radius, per cent either side: no three-roll machine
// holds a radius to better than ±0,05 %, nor does a bridge measure it so
// finely; a band wider than ±10 % is no tolerance.
constexpr Range kToleranceRange{0.05, 10, "%"};
// Across the bending plane: section-bending machines take flat bars and
// rectangular tubes a few hundred millimetres wide at most; a wider part is a
// plate for a plate-bending machine, a narrower one a wire.
constexpr Range kWidthRange{1, 500, "mm"};
// Drawn precision tubes have walls from a few tenths of a millimetre; a
// thinner wall is a foil, and far thinner ones leave the model no stiffness
// to compute with.
constexpr double kThinnestWall = 0.1;
// The flattest desired radius the window plans for, 100 m: a bridge of 300 mm
// bows by 0,11 mm over it, about the least a reading tells apart, and a
// machine of 400 mm bends it with a direct infeed of 0,14 mm, one step of a
// coarse scale; flatter radii are beyond measuring and setting.
constexpr double kFlattestRadius = 100000;

// A value in a message, in the user's number format.
QString shown(double value, const calc::Separators &seps)
{
    return qtext(calc::FormatReal(calc::RoundHalfEven(value, 2), seps));
}

// The number a field holds; else none, and the reason, naming the field,
// added to the list.
std::optional<double> readNumber(const QString &text, const QString &field, const calc::Separators &seps,
                                 QStringList &wrong)
{
    if (text.trimmed().isEmpty()) {
        wrong << texts::kMissing.arg(field);
        return std::nullopt;
    }
    const std::optional<double> v = calc::ParseReal(text.toStdString(), seps);
    if (!v)
        wrong << texts::kNoNumber.arg(field);
    return v;
}

// The number a field holds, within its range; else none, and the reason
// added to the list.
std::optional<double> readInRange(const QString &text, const QString &field, const Range &range,
                                  const calc::Separators &seps, QStringList &wrong)
{
    const std::optional<double> v = readNumber(text, field, seps, wrong);
    if (!v)
        return std::nullopt;
    if (!range.contains(*v)) {
        wrong << texts::kOutOfRange.arg(field, shown(range.low, seps), shown(range.high, seps),
                                        QString::fromUtf8(range.unit));
        return std::nullopt;
    }
    return v;
}

// The deepest direct infeed the machine's geometry allows with this roll: the
// bend centre on the line of the roll centres (the stepwise infeed half the
// shaft distance), or the part bent round its own half height if that comes
// first; on the finest scale, as a limit the operator reads.
double deepestInfeed(const calc::BendJob &job, double finestStep)
{
    const double tightest = std::max(job.shaftDistance / 2 - job.rollRadius, job.section.height / 2);
    const std::optional<double> z = calc::DirectInfeedForOuterRadius(job.rollRadius, job.shaftDistance, tightest);
    return z ? calc::InfeedOnScale(*z, finestStep) : 0.0;
}

// The key of a machine in the settings: its shaft distance, written the same
// whatever the user's number format.
QString machineKey(double shaftDistance)
{
    return QStringLiteral("Rueckfederung/Skala/") + qtext(calc::FormatReal(shaftDistance, calc::Separators::english()));
}

} // namespace

// Everything the computation needs, read from the fields.
struct FrmRueck::Inputs
{
    calc::BendJob job;   // the yield strength: the certificate's, else the grade's minimum
    double minimumYield; // the grade's minimum, from the table
    std::optional<double> certificate;
    calc::PassPlanSettings settings;
    QString rollText, machineText;
};

FrmRueck::FrmRueck(const Job &mainJob, Forms &forms, const QString &settingsFile, OpenGrades openGrades)
    : DialogWindow(Window::frmrueck, texts::kCaption, placeOnScreen(), look::dialogBlue)
    , m_mainJob(mainJob)
    , m_forms(forms)
    , m_settingsFile(settingsFile)
    , m_openGrades(std::move(openGrades))
{
    buildInputs();
    buildResults();
    buildPlan();

    connect(ui.werkstoff, &QPushButton::clicked, this, [this] {
        if (m_openGrades)
            m_openGrades();
    });
    connect(ui.schliessen, &QPushButton::clicked, this, [this] { m_forms.unload(name); });
    for (TextBox *field : {ui.txtzeugnis, ui.txttoleranz, ui.txteingestellt})
        connect(field, &QLineEdit::textChanged, this, &FrmRueck::recompute);
    connect(ui.txteingestellt, &QLineEdit::textEdited, this, [this] { m_infeedTyped = true; });
    // A new section or job is a new plan.
    for (TextBox *field : {ui.txtwand, ui.txtbreite})
        connect(field, &QLineEdit::textChanged, this, &FrmRueck::jobChanged);
    connect(ui.querschnitt, &QComboBox::currentIndexChanged, this, &FrmRueck::shapeChanged);
    connect(ui.skala, &QComboBox::currentIndexChanged, this, &FrmRueck::scaleChosen);

    shapeChanged();
    machineChanged();
}

void FrmRueck::setMainJob(const Job &job)
{
    const Job before = std::exchange(m_mainJob, job);
    const auto changed = [&before, &job](JobField field) { return before.text(field) != job.text(field); };
    if (changed(JobField::ShaftDistance))
        machineChanged();
    else if (changed(JobField::Material) || changed(JobField::RollRadius) || changed(JobField::DesiredRadius))
        jobChanged();
    // The geometric infeed is shown beside the window's own.
    else if (changed(JobField::DirectInfeed) || changed(JobField::StepwiseInfeed))
        recompute();
}

QString FrmRueck::shapeName(calc::SectionShape shape)
{
    switch (shape) {
    case calc::SectionShape::RoundTube: return QStringLiteral("Rundrohr");
    case calc::SectionShape::SolidRound: return QStringLiteral("Rundmaterial");
    case calc::SectionShape::Rectangle: return QStringLiteral("Flachmaterial");
    case calc::SectionShape::RectangularTube: return QStringLiteral("Rechteckrohr");
    }
    return {};
}

void FrmRueck::buildInputs()
{
    const auto heading = [this](const char *name, const QString &text, int top) {
        QLabel *l = addLabel(this, name, text, QRect(kLabelA, top, kFullWidth, 20));
        l->setFont(look::boldFont(l, l->font().pointSizeF(), true));
        return l;
    };
    const auto lockedField = [this](const char *name, const QRect &place) {
        TextBox *t = addField(this, name, place);
        t->setLocked(true);
        t->setFocusPolicy(Qt::NoFocus);
        return t;
    };
    const auto inputField = [this](const char *name, const QRect &place) {
        TextBox *t = addField(this, name, place);
        t->setSelectAllOnFocus(true);
        return t;
    };
    const auto rowA = [](int top) { return QRect(kLabelA, top, kLabelAWidth, kRowHeight); };
    const auto fieldA = [](int top) { return QRect(kFieldA, top, kFieldWidth, kRowHeight); };
    const auto rowB = [](int top) { return QRect(kLabelB, top, kLabelBWidth, kRowHeight); };
    const auto fieldB = [](int top) { return QRect(kFieldB, top, kFieldWidth, kRowHeight); };

    ui.heading1 = heading("heading1", QStringLiteral("Werkstoff und Querschnitt"), 6);

    ui.lbwerkstoff = addLabel(this, "lbwerkstoff", QStringLiteral("Werkstoff:"), rowA(30));
    ui.txtwerkstoff = lockedField("txtwerkstoff", QRect(kFieldA, 30, kFieldWidth + 60, kRowHeight));
    ui.txtwerkstoff->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ui.werkstoff = addButton(this, "werkstoff", QStringLiteral("Werkstoff wählen …"),
                             QRect(kFieldB - 70, 28, kFieldWidth + 70, 28), look::white);

    ui.lbstreckgrenze = addLabel(this, "lbstreckgrenze", QStringLiteral("Mindeststreckgrenze N/mm²:"), rowA(60));
    ui.txtstreckgrenze = lockedField("txtstreckgrenze", fieldA(60));
    ui.lbemodul = addLabel(this, "lbemodul", QStringLiteral("E-Modul N/mm²:"), rowB(60));
    ui.txtemodul = lockedField("txtemodul", fieldB(60));

    ui.lbzeugnis = addLabel(this, "lbzeugnis", QStringLiteral("Streckgrenze laut Zeugnis N/mm²:"), rowA(90));
    ui.txtzeugnis = inputField("txtzeugnis", fieldA(90));
    ui.txtzeugnis->setToolTip(QStringLiteral("leer lassen, wenn kein Abnahmeprüfzeugnis vorliegt: dann gilt die "
                                             "Mindeststreckgrenze des Werkstoffs"));
    ui.lbcharge = addLabel(this, "lbcharge", QStringLiteral("Charge:"), QRect(kLabelB, 90, 60, kRowHeight));
    ui.txtcharge = new TextBox(QStringLiteral("txtcharge"), this);
    ui.txtcharge->setGeometry(QRect(kLabelB + 64, 90, kFieldB + kFieldWidth - kLabelB - 64, kRowHeight));
    ui.txtcharge->setToolTip(QStringLiteral("Chargen- oder Schmelzennummer laut Zeugnis"));

    ui.lbquerschnitt = addLabel(this, "lbquerschnitt", QStringLiteral("Querschnitt:"), rowA(120));
    ui.querschnitt = new QComboBox(this);
    ui.querschnitt->setObjectName("querschnitt");
    ui.querschnitt->setGeometry(QRect(kFieldA, 120, kFieldWidth + 6, kRowHeight));
    for (const calc::SectionShape shape : kShapes)
        ui.querschnitt->addItem(shapeName(shape));

    ui.lbwand = addLabel(this, "lbwand", QStringLiteral("Wanddicke mm.:"), rowA(150));
    ui.txtwand = inputField("txtwand", fieldA(150));
    ui.lbbreite = addLabel(this, "lbbreite", QStringLiteral("Breite mm.:"), rowB(150));
    ui.txtbreite = inputField("txtbreite", fieldB(150));
    ui.txtbreite->setToolTip(QStringLiteral("quer zur Biegeebene; die Höhe in der Biegeebene ist das Material "
                                            "im Hauptfenster"));

    ui.lbskala = addLabel(this, "lbskala", QStringLiteral("Skala der Zustellung:"), rowA(180));
    ui.skala = new QComboBox(this);
    ui.skala->setObjectName("skala");
    ui.skala->setGeometry(fieldA(180));
    for (const Scale &scale : kScales)
        ui.skala->addItem(QString::fromUtf8(scale.caption));
    ui.skala->setToolTip(QStringLiteral("wie fein die Zustellung an dieser Maschine eingestellt werden kann; "
                                        "wird je Maschine gemerkt"));
    ui.lbtoleranz = addLabel(this, "lbtoleranz", QStringLiteral("Toleranz Radius ± %:"), rowB(180));
    ui.txttoleranz = inputField("txttoleranz", fieldB(180));
    ui.txttoleranz->setText(format(kDefaultTolerancePercent, 2));

    ui.lbauftrag = addLabel(this, "lbauftrag", QString(), QRect(kLabelA, 210, kFullWidth, 20));
    ui.lbfehlt = addNoticeLine(this, QRect(kLabelA, 232, kFullWidth, 28));
    ui.lbfehlt->setObjectName("lbfehlt");
}

void FrmRueck::buildResults()
{
    const auto result = [this](const char *name, const QRect &place) {
        TextBox *t = addField(this, name, place);
        t->setLocked(true);
        t->setBorderless();
        t->setFont(look::boldFont(t, 10));
        return t;
    };
    ui.heading2 = addLabel(this, "heading2", QStringLiteral("Zustellung mit Rückfederung"),
                           QRect(kLabelA, 262, kFullWidth, 20));
    ui.heading2->setFont(look::boldFont(ui.heading2, ui.heading2->font().pointSizeF(), true));

    ui.lblast = addLabel(this, "lblast", QStringLiteral("Radius unter Last (aussen) mm.:"),
                         QRect(kLabelA, 286, kLabelAWidth, kRowHeight));
    ui.txtlast = result("txtlast", QRect(kFieldA, 286, kFieldWidth, kRowHeight));
    ui.lbdzlast = addLabel(this, "lbdzlast", QStringLiteral("Direkte Zustellung mm.:"),
                           QRect(kLabelA, 314, kLabelAWidth, kRowHeight));
    ui.txtdzlast = result("txtdzlast", QRect(kFieldA, 314, kFieldWidth, kRowHeight));
    ui.lbslast = addLabel(this, "lbslast", QStringLiteral("Schrittweise Zustellung mm.:"),
                          QRect(kLabelB, 314, kLabelBWidth, kRowHeight));
    ui.txtslast = result("txtslast", QRect(kFieldB, 314, kFieldWidth, kRowHeight));
    ui.lbgeometrisch = addLabel(this, "lbgeometrisch", QString(), QRect(kLabelA, 340, kFullWidth, 20));

    ui.lbskalawert = addLabel(this, "lbskalawert", QStringLiteral("Zustellung auf der Skala mm.:"),
                              QRect(kLabelA, 364, kLabelAWidth, kRowHeight));
    ui.txtskalawert = result("txtskalawert", QRect(kFieldA, 364, kFieldWidth, kRowHeight));

    ui.lbbandvon = addLabel(this, "lbbandvon", QStringLiteral("Zustellung von mm.:"),
                            QRect(kLabelA, 392, kLabelAWidth, kRowHeight));
    ui.txtbandvon = result("txtbandvon", QRect(kFieldA, 392, kFieldWidth, kRowHeight));
    ui.lbbandbis
        = addLabel(this, "lbbandbis", QStringLiteral("bis mm.:"), QRect(kLabelB, 392, kLabelBWidth, kRowHeight));
    ui.txtbandbis = result("txtbandbis", QRect(kFieldB, 392, kFieldWidth, kRowHeight));
    ui.lbband = addLabel(this, "lbband", QString(), QRect(kLabelA, 418, kFullWidth, 20));
}

void FrmRueck::buildPlan()
{
    ui.heading3 = addLabel(this, "heading3", QStringLiteral("Durchgänge, ohne zu überbiegen"),
                           QRect(kLabelA, 444, kFullWidth, 20));
    ui.heading3->setFont(look::boldFont(ui.heading3, ui.heading3->font().pointSizeF(), true));
    ui.durchgaenge = new QListWidget(this);
    ui.durchgaenge->setObjectName("durchgaenge");
    ui.durchgaenge->setGeometry(QRect(kLabelA, 466, kFullWidth, 96));
    ui.durchgaenge->setFocusPolicy(Qt::NoFocus);
    ui.durchgaenge->setSelectionMode(QAbstractItemView::NoSelection);
    ui.durchgaenge->setWordWrap(true);
    ui.durchgaenge->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui.lbnaechstes = addLabel(this, "lbnaechstes", QString(), QRect(kLabelA, 566, kFullWidth, 36), LabelLines::Wrapped);
    ui.lbnaechstes->setFont(look::boldFont(ui.lbnaechstes, ui.lbnaechstes->font().pointSizeF()));

    ui.heading4 = addLabel(this, "heading4", QStringLiteral("Nach der Messung"), QRect(kLabelA, 606, kFullWidth, 20));
    ui.heading4->setFont(look::boldFont(ui.heading4, ui.heading4->font().pointSizeF(), true));
    ui.lbeingestellt = addLabel(this, "lbeingestellt", QStringLiteral("eingestellte Zustellung mm.:"),
                                QRect(kLabelA, 630, kLabelAWidth, kRowHeight));
    ui.txteingestellt = addField(this, "txteingestellt", QRect(kFieldA, 630, kFieldWidth, kRowHeight));
    ui.txteingestellt->setSelectAllOnFocus(true);
    ui.txteingestellt->setToolTip(QStringLiteral("die direkte Zustellung, mit der das gemessene Teil gebogen wurde"));
    ui.lbgemessen = addLabel(this, "lbgemessen", QStringLiteral("gemessener Radius mm.:"),
                             QRect(kLabelB, 630, kLabelBWidth, kRowHeight));
    ui.txtgemessen = addField(this, "txtgemessen", QRect(kFieldB, 630, kFieldWidth, kRowHeight));
    ui.txtgemessen->setLocked(true);
    ui.txtgemessen->setFocusPolicy(Qt::NoFocus);
    ui.lbwirksam = addLabel(this, "lbwirksam", QStringLiteral("wirksame Streckgrenze N/mm²:"),
                            QRect(kLabelA, 660, kLabelAWidth, kRowHeight));
    ui.txtwirksam = addField(this, "txtwirksam", QRect(kFieldA, 660, kFieldWidth, kRowHeight));
    ui.lbnaechstesteil = addLabel(this, "lbnaechstesteil", QStringLiteral("Zustellung nächstes Teil mm.:"),
                                  QRect(kLabelB, 660, kLabelBWidth, kRowHeight));
    ui.txtnaechstesteil = addField(this, "txtnaechstesteil", QRect(kFieldB, 660, kFieldWidth, kRowHeight));
    for (TextBox *t : {ui.txtwirksam, ui.txtnaechstesteil}) {
        t->setLocked(true);
        t->setFocusPolicy(Qt::NoFocus);
        t->setFont(look::boldFont(t, 10));
    }

    ui.schliessen = addButton(this, "schliessen", QStringLiteral("Schließen"),
                              QRect(kFieldB - 10, 702, kFieldWidth + 10, 30), look::white);
}

int FrmRueck::scaleDecimals() const
{
    return kScales.at(std::size_t(std::max(0, ui.skala->currentIndex()))).decimals;
}

double FrmRueck::scaleStep() const
{
    return kScales.at(std::size_t(std::max(0, ui.skala->currentIndex()))).step;
}

QString FrmRueck::format(double value, int decimals) const
{
    return qtext(calc::FormatReal(calc::RoundHalfEven(value, decimals), separators()));
}

void FrmRueck::setGrade(const QStringList &fields)
{
    ui.txtwerkstoff->setText(fields.value(0));
    ui.txtstreckgrenze->setText(fields.value(1));
    ui.txtemodul->setText(fields.value(2));
    recompute();
}

void FrmRueck::shapeChanged()
{
    const calc::SectionShape shape = kShapes.at(std::size_t(std::max(0, ui.querschnitt->currentIndex())));
    for (QWidget *w : {static_cast<QWidget *>(ui.lbwand), static_cast<QWidget *>(ui.txtwand)})
        w->setEnabled(hasWall(shape));
    for (QWidget *w : {static_cast<QWidget *>(ui.lbbreite), static_cast<QWidget *>(ui.txtbreite)})
        w->setEnabled(hasWidth(shape));
    jobChanged();
}

void FrmRueck::machineChanged()
{
    // The scale the operator chose for this machine, 0,1 mm for one not
    // seen before.
    int index = 0;
    if (const std::optional<double> a = m_mainJob.positive(JobField::ShaftDistance)) {
        const QSettings settings(m_settingsFile, QSettings::IniFormat);
        const double step = settings.value(machineKey(*a), kScales.front().step).toDouble();
        for (std::size_t i = 0; i < kScales.size(); ++i)
            if (std::abs(kScales.at(i).step - step) < 1e-9)
                index = int(i);
    }
    m_loadingScale = true;
    ui.skala->setCurrentIndex(index);
    m_loadingScale = false;
    jobChanged();
}

void FrmRueck::scaleChosen()
{
    if (!m_loadingScale) {
        if (const std::optional<double> a = m_mainJob.positive(JobField::ShaftDistance)) {
            QSettings settings(m_settingsFile, QSettings::IniFormat);
            settings.setValue(machineKey(*a), scaleStep());
            settings.sync();
        }
    }
    recompute();
}

void FrmRueck::jobChanged()
{
    m_passes.clear();
    m_infeedTyped = false;
    ui.txtgemessen->clear();
    recompute();
}

void FrmRueck::clear()
{
    m_last.reset();
    for (TextBox *t : {ui.txtwerkstoff, ui.txtstreckgrenze, ui.txtemodul, ui.txtzeugnis, ui.txtcharge, ui.txtwand,
                       ui.txtbreite, ui.txteingestellt})
        t->clear();
    ui.txttoleranz->setText(format(kDefaultTolerancePercent, 2));
    ui.querschnitt->setCurrentIndex(0);
    jobChanged();
}

std::optional<SpringbackMeasurement> FrmRueck::lastMeasurement() const
{
    return m_last;
}

std::optional<FrmRueck::Inputs> FrmRueck::readInputs(QStringList &missing) const
{
    const calc::Separators seps = separators();
    const std::optional<double> height = m_mainJob.positive(JobField::Material);
    const std::optional<double> machine = m_mainJob.positive(JobField::ShaftDistance);
    const std::optional<double> roll = m_mainJob.positive(JobField::RollRadius);
    const std::optional<double> radius = m_mainJob.positive(JobField::DesiredRadius);
    const calc::SectionShape shape = kShapes.at(std::size_t(std::max(0, ui.querschnitt->currentIndex())));

    if (!height)
        missing << texts::kNoMaterial;
    if (!machine)
        missing << texts::kNoMachine;
    if (!roll)
        missing << texts::kNoRoll;
    if (!radius)
        missing << texts::kNoRadius;
    else if (*radius > kFlattestRadius)
        missing << texts::kRadiusTooFlat.arg(shown(kFlattestRadius, seps));

    // The grade's record, as the material dialog handed it over.
    const QString grade = ui.txtwerkstoff->text().trimmed();
    const auto gradeValue = [&](const TextBox *field, const Range &range, const QString &why) {
        const std::optional<double> v = calc::ParseReal(field->text().toStdString(), seps);
        if (v && range.contains(*v))
            return v;
        missing << why.arg(grade, shown(range.low, seps), shown(range.high, seps));
        return std::optional<double>();
    };
    std::optional<double> minimum, modulus;
    if (grade.isEmpty()) {
        missing << texts::kNoGrade;
    } else {
        minimum = gradeValue(ui.txtstreckgrenze, kYieldRange, texts::kGradeNoYield);
        modulus = gradeValue(ui.txtemodul, kModulusRange, texts::kGradeNoModulus);
    }
    // Left empty without a certificate.
    std::optional<double> certificate;
    const bool certificateTyped = !ui.txtzeugnis->text().trimmed().isEmpty();
    if (certificateTyped)
        certificate = readInRange(ui.txtzeugnis->text(), texts::kCertificateField, kYieldRange, seps, missing);

    // The width is read before the wall, which must fit it, and named after it.
    std::optional<double> width;
    QStringList widthWrong;
    if (hasWidth(shape))
        width = readInRange(ui.txtbreite->text(), texts::kWidthField, kWidthRange, seps, widthWrong);
    std::optional<double> wall;
    if (hasWall(shape)) {
        wall = readNumber(ui.txtwand->text(), texts::kWallField, seps, missing);
        // Below half the section, or the tube is a solid bar: half the smaller
        // side of a rectangular tube, once its width is known.
        std::optional<double> halfSection;
        if (height && shape == calc::SectionShape::RectangularTube)
            halfSection = width ? std::optional<double>(std::min(*height, *width) / 2) : std::nullopt;
        else if (height)
            halfSection = *height / 2;
        if (wall && *wall < kThinnestWall) {
            missing << texts::kWallTooThin.arg(shown(kThinnestWall, seps));
            wall.reset();
        } else if (wall && halfSection && *wall >= *halfSection) {
            missing << texts::kWallTooThick.arg(shown(*halfSection, seps));
            wall.reset();
        }
    }
    missing << widthWrong;
    const std::optional<double> tolerance
        = readInRange(ui.txttoleranz->text(), texts::kToleranceField, kToleranceRange, seps, missing);
    if (!missing.isEmpty())
        return std::nullopt;

    // Only the fields of this section were read.
    calc::Section section{shape, *height, width.value_or(0.0), wall.value_or(0.0)};
    Inputs in{
        .job = {section, {certificate ? *certificate : *minimum, *modulus}, *roll, *machine, *radius},
        .minimumYield = *minimum,
        .certificate = certificate,
        .settings = {},
        .rollText = m_mainJob.text(JobField::RollRadius),
        .machineText = m_mainJob.text(JobField::ShaftDistance),
    };
    in.settings.tolerance = *tolerance / 100;
    in.settings.scaleStep = scaleStep();
    return in;
}

std::optional<double> FrmRueck::readInfeedSet(const Inputs &in, QStringList &wrong) const
{
    // From the finest step of a scale to the deepest infeed the geometry allows.
    const double finest = kScales.back().step;
    return readInRange(ui.txteingestellt->text(), texts::kInfeedSetField, {finest, deepestInfeed(in.job, finest), "mm"},
                       separators(), wrong);
}

void FrmRueck::showWrong(const QStringList &why)
{
    const QString line = why.join(texts::kMissingSeparator);
    ui.lbfehlt->setText(line);
    // Several long reasons may need more than the line's two rows.
    ui.lbfehlt->setToolTip(line);
    ui.lbfehlt->setVisible(!line.isEmpty());
}

void FrmRueck::clearResults()
{
    for (TextBox *t : {ui.txtlast, ui.txtdzlast, ui.txtslast, ui.txtskalawert, ui.txtbandvon, ui.txtbandbis,
                       ui.txtwirksam, ui.txtnaechstesteil})
        t->clear();
    ui.lbband->clear();
    ui.durchgaenge->clear();
    ui.lbnaechstes->clear();
}

void FrmRueck::recompute()
{
    emit inputsChanged();
    const calc::Separators seps = separators();
    const auto given = [this](JobField field) {
        const QString &text = m_mainJob.text(field);
        return text.isEmpty() ? texts::kNotGiven : text;
    };
    ui.lbauftrag->setText(texts::kJob.arg(given(JobField::Material), given(JobField::ShaftDistance),
                                          given(JobField::RollRadius), given(JobField::DesiredRadius)));
    const QString &direct = m_mainJob.text(JobField::DirectInfeed);
    ui.lbgeometrisch->setText(direct.isEmpty() ? texts::kGeometricMissing
                                               : texts::kGeometric.arg(direct, given(JobField::StepwiseInfeed)));

    clearResults();
    QStringList missing;
    const std::optional<Inputs> in = readInputs(missing);
    if (!in) {
        showWrong(missing);
        return;
    }
    const calc::BendJob &job = in->job;
    const int decimals = scaleDecimals();

    // The radius under load and the infeed's own computation for it.
    const std::optional<double> loaded = calc::LoadedOuterRadius(job.section, job.material, job.desiredOuterRadius);
    const QString loadedText = loaded ? format(*loaded, 1) : QString();
    if (!loaded
        || calc::CheckInfeedInputs(in->rollText.toStdString(), loadedText.toStdString(), in->machineText.toStdString(),
                                   seps)) {
        showWrong({texts::kUnreachable});
        return;
    }
    showWrong({});
    // An infeed set typed outside what the machine can set is named at once;
    // the plan does not depend on it.
    if (QStringList wrong; !ui.txteingestellt->text().trimmed().isEmpty() && !readInfeedSet(*in, wrong))
        showWrong(wrong);
    ui.txtlast->setText(loadedText);
    const calc::Infeed infeed = calc::ComputeInfeed(in->rollText.toStdString(), loadedText.toStdString(),
                                                    in->machineText.toStdString(), seps);
    ui.txtdzlast->setText(qtext(infeed.direct));
    ui.txtslast->setText(qtext(infeed.stepwise));

    // The infeed for a yield strength, in reals, on the scale.
    const auto infeedFor = [&](double yield) -> std::optional<double> {
        const std::optional<double> r
            = calc::LoadedOuterRadius(job.section, {yield, job.material.modulus}, job.desiredOuterRadius);
        if (!r)
            return std::nullopt;
        const std::optional<double> z = calc::DirectInfeedForOuterRadius(job.rollRadius, job.shaftDistance, *r);
        if (!z)
            return std::nullopt;
        return calc::InfeedOnScale(*z, in->settings.scaleStep);
    };
    if (const std::optional<double> z = infeedFor(job.material.yieldStrength))
        ui.txtskalawert->setText(format(*z, decimals));

    const double low = in->certificate ? *in->certificate * (1 - kCertificateSpread) : in->minimumYield;
    const double high
        = in->certificate ? *in->certificate * (1 + kCertificateSpread) : in->minimumYield * kBandAboveMinimum;
    const std::optional<double> zLow = infeedFor(low), zHigh = infeedFor(high);
    if (zLow && zHigh) {
        ui.txtbandvon->setText(format(*zLow, decimals));
        ui.txtbandbis->setText(format(*zHigh, decimals));
        ui.lbband->setText(texts::kBand.arg(format(low, 1), format(high, 1),
                                            in->certificate ? texts::kBandOfCertificate : texts::kBandOfMinimum));
    }

    // The plan: the first pass, then a pass after each measurement.
    const QString desired = format(job.desiredOuterRadius, 1);
    const QString band = format(job.desiredOuterRadius * in->settings.tolerance, 1);
    const std::optional<calc::PassAdvice> first = calc::FirstPass(job, in->settings);
    if (!first) {
        ui.lbnaechstes->setText(texts::kNoPlan);
        return;
    }
    std::optional<calc::PassAdvice> advice = first;
    const auto bendLine = [&](int pass, const calc::PassAdvice &a) {
        const QString expected = std::isfinite(a.expectedOuterRadius)
            ? (pass == 1 ? texts::kExpectedFirst : texts::kExpected).arg(format(a.expectedOuterRadius, 1))
            : QString();
        return texts::kPass.arg(pass).arg(format(a.infeed, decimals), expected);
    };
    if (first->kind == calc::PassAdviceKind::Bend)
        ui.durchgaenge->addItem(bendLine(1, *first));
    std::optional<double> yield;
    for (int i = 0; i < m_passes.size(); ++i) {
        const Pass &pass = m_passes.at(i);
        advice = calc::NextPass(job, in->settings, pass.infeedSet, pass.measuredOuterRadius);
        if (!advice)
            break;
        yield = advice->effectiveYield;
        ui.durchgaenge->addItem(
            texts::kMeasured.arg(i + 1).arg(format(pass.measuredOuterRadius, 1), format(pass.infeedSet, decimals),
                                            yield ? texts::kMeasuredYield.arg(format(*yield, 0)) : QString()));
        if (advice->kind == calc::PassAdviceKind::Bend)
            ui.durchgaenge->addItem(bendLine(i + 2, *advice));
    }

    QString next;
    if (!advice) {
        next = texts::kNoNextPass;
    } else {
        switch (advice->kind) {
        case calc::PassAdviceKind::Bend: next = texts::kNextBend.arg(format(advice->infeed, decimals)); break;
        case calc::PassAdviceKind::Done: next = texts::kDone.arg(desired, band); break;
        case calc::PassAdviceKind::OverBent: next = texts::kOverBent.arg(desired, band); break;
        case calc::PassAdviceKind::ScaleTooCoarse: next = texts::kScaleTooCoarse; break;
        }
    }
    ui.lbnaechstes->setText(next);

    // The infeed set for the measured part starts as the plan's.
    if (!m_infeedTyped && advice && advice->kind == calc::PassAdviceKind::Bend) {
        const QSignalBlocker quiet(ui.txteingestellt);
        ui.txteingestellt->setText(format(advice->infeed, decimals));
    }

    if (!m_passes.isEmpty()) {
        if (yield) {
            ui.txtwirksam->setText(format(*yield, 0));
            if (const std::optional<calc::PassAdvice> part = calc::InfeedForNextPart(job, in->settings, *yield);
                part && part->kind == calc::PassAdviceKind::Bend)
                ui.txtnaechstesteil->setText(format(part->infeed, decimals));
        } else {
            ui.txtwirksam->setText(texts::kNoEffectiveYield);
            ui.txtwirksam->setToolTip(texts::kNoEffectiveYieldWhy);
        }
    }
}

std::optional<SpringbackMeasurement> FrmRueck::currentMeasurement() const
{
    QStringList wrong;
    return measurement(wrong);
}

std::optional<SpringbackMeasurement> FrmRueck::measurement(QStringList &wrong) const
{
    const std::optional<Inputs> in = readInputs(wrong);
    if (!in)
        return std::nullopt;
    const std::optional<double> infeedSet = readInfeedSet(*in, wrong);
    const std::optional<double> reached = m_mainJob.positive(JobField::RadiusReached);
    if (!reached)
        wrong << texts::kNoRadiusReached;
    if (!infeedSet || !reached)
        return std::nullopt;
    SpringbackMeasurement m;
    m.section = in->job.section;
    m.sectionText = sectionText(m.section);
    m.grade = ui.txtwerkstoff->text();
    m.batch = ui.txtcharge->text();
    m.infeedSet = *infeedSet;
    m.reachedOuterRadius = *reached;
    if (const std::optional<double> loaded
        = calc::OuterRadiusForInfeed(in->job.rollRadius, in->job.shaftDistance, *infeedSet))
        m.effectiveYield = calc::EffectiveYield(m.section, in->job.material.modulus, *loaded, *reached);
    return m;
}

std::optional<double> FrmRueck::infeedSet() const
{
    QStringList wrong;
    const std::optional<Inputs> in = readInputs(wrong);
    return in ? readInfeedSet(*in, wrong) : std::nullopt;
}

std::optional<SpringbackJob> FrmRueck::job() const
{
    QStringList missing;
    const std::optional<Inputs> in = readInputs(missing);
    if (!in)
        return std::nullopt;
    return SpringbackJob{sectionText(in->job.section),
                         ui.txtwerkstoff->text(),
                         ui.txtcharge->text(),
                         in->job,
                         in->settings,
                         scaleDecimals()};
}

QString FrmRueck::sectionText(const calc::Section &section) const
{
    QString text = shapeName(section.shape) + QLatin1Char(' ') + format(section.height, 2);
    if (hasWidth(section.shape))
        text += QStringLiteral(" × ") + format(section.width, 2);
    if (hasWall(section.shape))
        text += QStringLiteral(" × ") + format(section.wall, 2);
    return text + QStringLiteral(" mm");
}

void FrmRueck::setMachineKnowledge(double shaftDistance, const std::optional<calc::MachineKnowledge> &knowledge)
{
    m_knownShaftDistance = shaftDistance;
    m_machine = knowledge;
    recompute();
}

void FrmRueck::measurementTaken(const Job &evaluated)
{
    m_mainJob = evaluated;
    QStringList wrong;
    const std::optional<SpringbackMeasurement> m = measurement(wrong);
    if (!m) {
        showWrong(wrong);
        return;
    }
    ui.txtgemessen->setText(m_mainJob.text(JobField::RadiusReached));
    m_passes << Pass{m->infeedSet, m->reachedOuterRadius};
    m_last = m;

    // The next pass's infeed is the plan's again.
    m_infeedTyped = false;
    recompute();
    emit measured(*m);
}

} // namespace kalmero
