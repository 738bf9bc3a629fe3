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

// The window's width and its two columns of captions and values, pixels;
// its height follows from the rows, with or without "Einzelheiten".
constexpr int kWidth = 472;
constexpr int kLabelA = 8, kLabelAWidth = 190, kFieldA = 198, kFieldWidth = 50;
constexpr int kLabelB = 256, kLabelBWidth = 128, kFieldB = 386, kFieldBWidth = 78;
constexpr int kRowHeight = 23, kRowPitch = 26;
constexpr int kFullWidth = kWidth - 2 * kLabelA;
// The tops of the groups: inputs, what to do, the measured pass, the buttons;
// "Einzelheiten" below them.
constexpr int kTopInputs = 4, kTopPlan = kTopInputs + 22 + 6 * kRowPitch + 84;
constexpr int kTopMeasured = kTopPlan + 22 + 26 + 22 + kRowPitch + 32 + 30 + 22 + 54;
constexpr int kTopButtons = kTopMeasured + 22 + 2 * kRowPitch + 4;
constexpr int kCollapsedHeight = kTopButtons + 36;
constexpr int kDetailsHeight = 3 * kRowPitch + 30 + 32;

// Beside the laid-out main window (11880 twips wide, its rightmost control
// "NEU" ending at 11655 twips), where the sketch stands otherwise: the window
// covers no control the operator clicks while it is open. On a screen too
// short for it (with "Einzelheiten" open) it moves up as far as needed.
constexpr int kBesideMain = 792 + 8, kTop = 24;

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
constexpr Range kHardeningRange{calc::kHardeningModulusRange.low, calc::kHardeningModulusRange.high, "N/mm²"};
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

// The infeed for a yield strength, on the machine as its geometry says, on
// the scale.
std::optional<double> infeedFor(const calc::BendJob &job, double yield, double scaleStep)
{
    calc::Material material = job.material;
    material.yieldStrength = yield;
    const std::optional<double> r = calc::LoadedOuterRadius(job.section, material, job.desiredOuterRadius);
    if (!r)
        return std::nullopt;
    const std::optional<double> z = calc::DirectInfeedForOuterRadius(job.rollRadius, job.shaftDistance, *r);
    if (!z)
        return std::nullopt;
    return calc::InfeedOnScale(*z, scaleStep);
}

// The stepwise infeed of a direct one: the middle roll's travel below the
// line across the lower rolls' tops, s = z·(a/2 + r) ÷ (a/2), as the infeed
// dialog relates the two.
double stepwiseFor(const calc::BendJob &job, double direct)
{
    const double half = job.shaftDistance / 2;
    return direct * (half + job.rollRadius) / half;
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
    : DialogWindow(Window::frmrueck, texts::kCaption, screenPlace(false), look::dialogBlue)
    , m_mainJob(mainJob)
    , m_forms(forms)
    , m_settingsFile(settingsFile)
    , m_openGrades(std::move(openGrades))
{
    buildInputs();
    buildPlan();
    buildMeasured();
    buildDetails();

    connect(ui.werkstoff, &QPushButton::clicked, this, [this] {
        if (m_openGrades)
            m_openGrades();
    });
    connect(ui.schliessen, &QPushButton::clicked, this, [this] { m_forms.unload(name); });
    connect(ui.einzelheiten, &QPushButton::toggled, this, &FrmRueck::showDetails);
    for (TextBox *field : {ui.txtzeugnis, ui.txttoleranz, ui.txteingestellt})
        connect(field, &QLineEdit::textChanged, this, &FrmRueck::recompute);
    connect(ui.txteingestellt, &QLineEdit::textEdited, this, [this] { m_infeedTyped = true; });
    // Another section or job shows the plan of its own measurements.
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

namespace {

// A heading over a group of the window's controls.
QLabel *addHeading(QWidget *parent, const char *name, const QString &text, int top)
{
    QLabel *l = addLabel(parent, name, text, QRect(kLabelA, top, kFullWidth, 20));
    l->setFont(look::boldFont(l, l->font().pointSizeF(), true));
    return l;
}

// A value the window shows and the operator cannot type into: plain text,
// not shaped like a field, that takes no focus. A click on it takes the
// focus from the field that had it, so that what is typed next lands in no
// field rather than in one the operator did not mean.
class ShownValue : public QLabel
{
public:
    ShownValue(const char *name, const QRect &place, QWidget *parent, bool bold)
        : QLabel(parent)
    {
        setObjectName(QString::fromLatin1(name));
        setGeometry(place);
        setFocusPolicy(Qt::NoFocus);
        setTextInteractionFlags(Qt::NoTextInteraction);
        setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (bold)
            setFont(look::boldFont(this, 10));
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (QWidget *focused = window()->focusWidget())
            focused->clearFocus();
        QLabel::mousePressEvent(event);
    }
};

QLabel *addValue(QWidget *parent, const char *name, const QRect &place, bool bold = false)
{
    return new ShownValue(name, place, parent, bold);
}

QRect rowA(int top)
{
    return QRect(kLabelA, top, kLabelAWidth, kRowHeight);
}
QRect fieldA(int top)
{
    return QRect(kFieldA, top, kFieldWidth, kRowHeight);
}
QRect rowB(int top)
{
    return QRect(kLabelB, top, kLabelBWidth, kRowHeight);
}
QRect fieldB(int top)
{
    return QRect(kFieldB, top, kFieldBWidth, kRowHeight);
}
// A longer caption on the right, for a result, and its narrower value.
QRect captionB(int top)
{
    return QRect(kLabelB - 4, top, 166, kRowHeight);
}
QRect valueB(int top)
{
    return QRect(kLabelB + 162, top, kWidth - kLabelA - kLabelB - 162, kRowHeight);
}

} // namespace

void FrmRueck::buildInputs()
{
    const auto inputField = [this](const char *name, const QRect &place) {
        TextBox *t = addField(this, name, place);
        t->setSelectAllOnFocus(true);
        return t;
    };

    ui.heading1 = addHeading(this, "heading1", QStringLiteral("Werkstoff und Querschnitt"), kTopInputs);
    const int row0 = kTopInputs + 22;
    const auto row = [row0](int i) { return row0 + i * kRowPitch; };

    ui.lbwerkstoff
        = addLabel(this, "lbwerkstoff", QStringLiteral("Werkstoff:"), QRect(kLabelA, row(0), 70, kRowHeight));
    ui.txtwerkstoff
        = addValue(this, "txtwerkstoff", QRect(kLabelA + 72, row(0), kFieldB - kLabelA - 84, kRowHeight), true);
    ui.txtwerkstoff->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ui.werkstoff = addButton(this, "werkstoff", QStringLiteral("Werkstoff wählen …"),
                             QRect(kFieldB - 50, row(0) - 2, kFieldBWidth + 50, 27), look::white);

    ui.lbstreckgrenze = addLabel(this, "lbstreckgrenze", QStringLiteral("Mindeststreckgrenze N/mm²:"), rowA(row(1)));
    ui.txtstreckgrenze = addValue(this, "txtstreckgrenze", fieldA(row(1)));
    ui.lbemodul = addLabel(this, "lbemodul", QStringLiteral("E-Modul N/mm²:"), rowB(row(1)));
    ui.txtemodul = addValue(this, "txtemodul", fieldB(row(1)));
    ui.lbverfestigung = addLabel(this, "lbverfestigung", QStringLiteral("Verfestigungsmodul N/mm²:"), rowA(row(2)));
    ui.txtverfestigung = addValue(this, "txtverfestigung", fieldA(row(2)));
    ui.lbverfestigung->setToolTip(QStringLiteral("wie steil die Spannung über der Streckgrenze weiter steigt; "
                                                 "0 für keine Verfestigung"));

    ui.lbcharge = addLabel(this, "lbcharge", QStringLiteral("Charge:"), rowB(row(2)));
    ui.txtcharge = new TextBox(QStringLiteral("txtcharge"), this);
    ui.txtcharge->setGeometry(fieldB(row(2)));
    ui.txtcharge->setToolTip(QStringLiteral("Chargen- oder Schmelzennummer laut Zeugnis"));

    ui.lbzeugnis = addLabel(this, "lbzeugnis", QStringLiteral("Streckgrenze laut Zeugnis N/mm²:"), rowA(row(3)));
    ui.txtzeugnis = inputField("txtzeugnis", fieldA(row(3)));
    ui.txtzeugnis->setToolTip(QStringLiteral("leer lassen, wenn kein Abnahmeprüfzeugnis vorliegt: dann gilt die "
                                             "Mindeststreckgrenze des Werkstoffs"));
    ui.lbquerschnitt = addLabel(this, "lbquerschnitt", QStringLiteral("Querschnitt:"), rowB(row(3)));
    ui.querschnitt = new QComboBox(this);
    ui.querschnitt->setObjectName("querschnitt");
    ui.querschnitt->setGeometry(fieldB(row(3)).adjusted(-14, 0, 0, 0));
    for (const calc::SectionShape shape : kShapes)
        ui.querschnitt->addItem(shapeName(shape));

    ui.lbwand = addLabel(this, "lbwand", QStringLiteral("Wanddicke mm.:"), rowA(row(4)));
    ui.txtwand = inputField("txtwand", fieldA(row(4)));
    ui.lbbreite = addLabel(this, "lbbreite", QStringLiteral("Breite mm.:"), rowB(row(4)));
    ui.txtbreite = inputField("txtbreite", fieldB(row(4)));
    ui.txtbreite->setToolTip(QStringLiteral("quer zur Biegeebene; die Höhe in der Biegeebene ist das Material "
                                            "im Hauptfenster"));

    ui.lbskala = addLabel(this, "lbskala", QStringLiteral("Skala der Zustellung:"), rowA(row(5)));
    ui.skala = new QComboBox(this);
    ui.skala->setObjectName("skala");
    ui.skala->setGeometry(fieldA(row(5)).adjusted(-12, 0, 6, 0));
    for (const Scale &scale : kScales)
        ui.skala->addItem(QString::fromUtf8(scale.caption));
    ui.skala->setToolTip(QStringLiteral("wie fein die Zustellung an dieser Maschine eingestellt werden kann; "
                                        "wird je Maschine gemerkt"));
    ui.lbtoleranz = addLabel(this, "lbtoleranz", QStringLiteral("Toleranz Radius ± %:"), rowB(row(5)));
    ui.txttoleranz = inputField("txttoleranz", fieldB(row(5)));
    ui.txttoleranz->setText(format(kDefaultTolerancePercent, 2));

    const int below = row(6);
    ui.lbauftrag = addLabel(this, "lbauftrag", QString(), QRect(kLabelA, below, kFullWidth, 28), LabelLines::Wrapped);
    ui.lbmaschine
        = addLabel(this, "lbmaschine", QString(), QRect(kLabelA, below + 28, kFullWidth, 28), LabelLines::Wrapped);
    ui.lbfehlt = addNoticeLine(this, QRect(kLabelA, below + 57, kFullWidth, 26));
    ui.lbfehlt->setObjectName("lbfehlt");
}

void FrmRueck::buildPlan()
{
    ui.heading2 = addHeading(this, "heading2", QStringLiteral("Zustellung mit Rückfederung"), kTopPlan);
    int top = kTopPlan + 22;
    ui.lbeinstellen = addLabel(this, "lbeinstellen", QString(), QRect(kLabelA, top, 336, 26));
    ui.lbeinstellen->setFont(look::boldFont(ui.lbeinstellen, 11));
    ui.lbschrittweise = addLabel(this, "lbschrittweise", QString(), QRect(kLabelA + 338, top, kFullWidth - 338, 26));
    top += 26;
    ui.lberwartet = addLabel(this, "lberwartet", QString(), QRect(kLabelA, top, kFullWidth, 20));
    top += 22;
    ui.lbeingestellt = addLabel(this, "lbeingestellt", QStringLiteral("eingestellt mm.:"), rowA(top));
    ui.txteingestellt = addField(this, "txteingestellt", fieldA(top));
    ui.txteingestellt->setSelectAllOnFocus(true);
    ui.txteingestellt->setToolTip(QStringLiteral("die direkte Zustellung, mit der dieser Durchgang gebogen wird, "
                                                 "wenn sie von der vorgeschlagenen abweicht"));
    top += kRowPitch;
    ui.lbnaechstes = addLabel(this, "lbnaechstes", QString(), QRect(kLabelA, top, kFullWidth, 30), LabelLines::Wrapped);
    ui.lbnaechstes->setFont(look::boldFont(ui.lbnaechstes, ui.lbnaechstes->font().pointSizeF()));
    top += 32;
    ui.lbhaltbar = addLabel(this, "lbhaltbar", QString(), QRect(kLabelA, top, kFullWidth, 28), LabelLines::Wrapped);
    top += 30;

    ui.heading3 = addHeading(this, "heading3", QStringLiteral("Durchgänge, ohne zu überbiegen"), top);
    ui.durchgaenge = new QListWidget(this);
    ui.durchgaenge->setObjectName("durchgaenge");
    ui.durchgaenge->setGeometry(QRect(kLabelA, top + 22, kFullWidth, 52));
    ui.durchgaenge->setFocusPolicy(Qt::NoFocus);
    ui.durchgaenge->setSelectionMode(QAbstractItemView::NoSelection);
    ui.durchgaenge->setWordWrap(true);
    ui.durchgaenge->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void FrmRueck::buildMeasured()
{
    ui.heading4 = addHeading(this, "heading4", QStringLiteral("Nach der Messung"), kTopMeasured);
    const int top = kTopMeasured + 22;
    // The pass measured last: the infeed it was bent with, beside its radius.
    ui.lbgemesseneszustellung
        = addLabel(this, "lbgemesseneszustellung", texts::kInfeedSetField + QStringLiteral(" mm.:"), rowA(top));
    ui.txtgemesseneszustellung = addValue(this, "txtgemesseneszustellung", fieldA(top), true);
    ui.lbgemessen = addLabel(this, "lbgemessen", QStringLiteral("gemessener Radius mm.:"), captionB(top));
    ui.txtgemessen = addValue(this, "txtgemessen", valueB(top), true);
    ui.lbwirksam = addLabel(this, "lbwirksam", QStringLiteral("wirksame Streckgrenze N/mm²:"), rowA(top + kRowPitch));
    ui.txtwirksam = addValue(this, "txtwirksam", fieldA(top + kRowPitch), true);
    ui.lbnaechstesteil
        = addLabel(this, "lbnaechstesteil", QStringLiteral("Zustellung nächstes Teil mm.:"), captionB(top + kRowPitch));
    ui.txtnaechstesteil = addValue(this, "txtnaechstesteil", valueB(top + kRowPitch), true);

    ui.einzelheiten = addButton(this, "einzelheiten", QStringLiteral("Einzelheiten ▸"),
                                QRect(kLabelA, kTopButtons, 140, 28), look::white);
    ui.einzelheiten->setCheckable(true);
    ui.einzelheiten->setToolTip(QStringLiteral("Radius unter Last, Zustellung ohne Rückfederung und das Band der "
                                               "Zustellungen"));
    ui.schliessen = addButton(this, "schliessen", QStringLiteral("Schließen"),
                              QRect(kWidth - kLabelA - 100, kTopButtons, 100, 28), look::white);
}

void FrmRueck::buildDetails()
{
    // Below the buttons, shown by "Einzelheiten".
    ui.details = new QWidget(this);
    ui.details->setObjectName("details");
    ui.details->setGeometry(QRect(0, kCollapsedHeight, kWidth, kDetailsHeight));
    ui.details->hide();
    QWidget *d = ui.details;
    constexpr int t0 = 0, t1 = kRowPitch, t3 = 2 * kRowPitch + 30, t4 = 3 * kRowPitch + 30;
    ui.lblast = addLabel(d, "lblast", QStringLiteral("Radius unter Last (aussen) mm.:"), rowA(t0));
    ui.txtlast = addValue(d, "txtlast", fieldA(t0));
    ui.lbskalawert = addLabel(d, "lbskalawert", QStringLiteral("Zustellung auf der Skala mm.:"), captionB(t0));
    ui.txtskalawert = addValue(d, "txtskalawert", valueB(t0));
    ui.lbdzlast = addLabel(d, "lbdzlast", QStringLiteral("Direkte Zustellung mm.:"), rowA(t1));
    ui.txtdzlast = addValue(d, "txtdzlast", fieldA(t1));
    ui.lbslast = addLabel(d, "lbslast", QStringLiteral("Schrittweise Zustellung mm.:"), captionB(t1));
    ui.txtslast = addValue(d, "txtslast", valueB(t1));
    ui.lbgeometrisch
        = addLabel(d, "lbgeometrisch", QString(), QRect(kLabelA, 2 * kRowPitch, kFullWidth, 28), LabelLines::Wrapped);
    ui.lbbandvon = addLabel(d, "lbbandvon", QStringLiteral("Zustellung von mm.:"), rowA(t3));
    ui.txtbandvon = addValue(d, "txtbandvon", fieldA(t3));
    ui.lbbandbis = addLabel(d, "lbbandbis", QStringLiteral("bis mm.:"), captionB(t3));
    ui.txtbandbis = addValue(d, "txtbandbis", valueB(t3));
    ui.lbband = addLabel(d, "lbband", QString(), QRect(kLabelA, t4, kFullWidth, 30), LabelLines::Wrapped);
}

QRect FrmRueck::place(const QRect &available, bool details)
{
    const QSize size(kWidth, kCollapsedHeight + (details ? kDetailsHeight : 0));
    // The title bar and border the window manager adds below the place
    // asked for the frame, at most.
    constexpr int kFrame = 34;
    const int top
        = std::max(available.top(), std::min(available.top() + kTop, available.bottom() + 1 - size.height() - kFrame));
    return QRect(QPoint(available.left() + kBesideMain, top), size);
}

QRect FrmRueck::screenPlace(bool details)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return place(screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080), details);
}

void FrmRueck::showDetails(bool shown)
{
    ui.details->setVisible(shown);
    ui.einzelheiten->setText(shown ? QStringLiteral("Einzelheiten ▾") : QStringLiteral("Einzelheiten ▸"));
    const QRect place = screenPlace(shown);
    setFixedSize(place.size());
    // Only upwards, and only as far as the screen needs: the window stays
    // beside the main window.
    if (place.top() < y())
        move(x(), place.top());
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
    // A record of a table without the hardening column hands over none.
    ui.txtverfestigung->setText(fields.size() > 3 ? fields.value(3) : QStringLiteral("0"));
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
    m_infeedTyped = false;
    recompute();
}

void FrmRueck::clear()
{
    m_last.reset();
    m_passes.clear();
    for (QLabel *l : {ui.txtwerkstoff, ui.txtstreckgrenze, ui.txtemodul, ui.txtverfestigung})
        l->clear();
    for (TextBox *t : {ui.txtzeugnis, ui.txtcharge, ui.txtwand, ui.txtbreite, ui.txteingestellt})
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
    const auto gradeValue = [&](const QLabel *field, const Range &range, const QString &why) {
        const std::optional<double> v = calc::ParseReal(field->text().toStdString(), seps);
        if (v && range.contains(*v))
            return v;
        missing << why.arg(grade, shown(range.low, seps), shown(range.high, seps));
        return std::optional<double>();
    };
    std::optional<double> minimum, modulus, hardening;
    if (grade.isEmpty()) {
        missing << texts::kNoGrade;
    } else {
        minimum = gradeValue(ui.txtstreckgrenze, kYieldRange, texts::kGradeNoYield);
        modulus = gradeValue(ui.txtemodul, kModulusRange, texts::kGradeNoModulus);
        hardening = gradeValue(ui.txtverfestigung, kHardeningRange, texts::kGradeNoHardening);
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
        .job = {section, {certificate ? *certificate : *minimum, *modulus, *hardening}, *roll, *machine, *radius},
        .minimumYield = *minimum,
        .certificate = certificate,
        .settings = {},
        .rollText = m_mainJob.text(JobField::RollRadius),
        .machineText = m_mainJob.text(JobField::ShaftDistance),
    };
    in.settings.tolerance = *tolerance / 100;
    in.settings.scaleStep = scaleStep();
    in.settings.machine = machineFor(*machine);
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
    for (QLabel *l : {ui.txtlast, ui.txtdzlast, ui.txtslast, ui.txtskalawert, ui.txtbandvon, ui.txtbandbis,
                      ui.txtwirksam, ui.txtnaechstesteil, ui.txtgemessen, ui.txtgemesseneszustellung, ui.lbband,
                      ui.lbeinstellen, ui.lbschrittweise, ui.lberwartet, ui.lbhaltbar, ui.lbnaechstes})
        l->clear();
    ui.txtwirksam->setToolTip(QString());
    ui.txtbandvon->setToolTip(QString());
    ui.durchgaenge->clear();
}

// What the plan says after the passes measured so far: the advice of the
// last one (the first pass before any), and the batch's answer.
struct FrmRueck::PlanState
{
    std::optional<calc::PassAdvice> advice;
    QList<Pass> passes;
    calc::BatchAdvice batch;
    // Whether the advice is the plan's first pass.
    bool first = true;
};

void FrmRueck::recompute()
{
    emit inputsChanged();
    showJobLines();
    clearResults();
    QStringList missing;
    const std::optional<Inputs> in = readInputs(missing);
    if (!in) {
        showWrong(missing);
        return;
    }
    showHoldable(*in);
    if (!showLoaded(*in))
        return;
    const PlanState plan = showPlan(*in);
    showNextStep(*in, plan);
    showBand(*in, plan);
    showMeasured(plan);
}

void FrmRueck::showJobLines()
{
    const auto given = [this](JobField field) {
        const QString &text = m_mainJob.text(field);
        return text.isEmpty() ? texts::kNotGiven : text;
    };
    ui.lbauftrag->setText(texts::kJob.arg(given(JobField::Material), given(JobField::ShaftDistance),
                                          given(JobField::RollRadius), given(JobField::DesiredRadius)));
    const QString &direct = m_mainJob.text(JobField::DirectInfeed);
    ui.lbgeometrisch->setText(direct.isEmpty() ? texts::kGeometricMissing
                                               : texts::kGeometric.arg(direct, given(JobField::StepwiseInfeed)));
    const std::optional<double> shaftDistance = m_mainJob.positive(JobField::ShaftDistance);
    ui.lbmaschine->clear();
    if (!shaftDistance)
        return;
    const calc::MachineKnowledge m = machineFor(*shaftDistance);
    const QString &machine = m_mainJob.text(JobField::ShaftDistance);
    if (m.bends <= 0) {
        ui.lbmaschine->setText(texts::kMachineUnknown.arg(machine));
    } else {
        const double percent = (m.curvatureFactor - 1) * 100;
        const QString scatter = format(m.scatter * 100, 1);
        if (std::abs(percent) < 0.05)
            ui.lbmaschine->setText(texts::kMachineKnownExact.arg(machine).arg(m.bends).arg(scatter));
        else
            ui.lbmaschine->setText(texts::kMachineKnown.arg(machine).arg(m.bends).arg(
                format(std::abs(percent), 1), percent > 0 ? texts::kTighter : texts::kFlatter, scatter));
    }
}

void FrmRueck::showHoldable(const Inputs &in)
{
    const calc::MachineKnowledge &m = in.settings.machine;
    // Where the machine's scatter does not allow the band asked for, the
    // band it does hold, rounded up to a tenth of a per cent so that it is.
    const std::optional<double> holdable = calc::HoldableTolerance(in.job, in.settings);
    if (holdable && *holdable > in.settings.tolerance * (1 + 1e-9))
        ui.lbhaltbar->setText((m.bends > 0 ? texts::kHoldable : texts::kHoldableUnknown)
                                  .arg(format(m.scatter * 100, 1), format(in.settings.tolerance * 100, 2),
                                       format(std::ceil(*holdable * 1000 - 1e-9) / 10, 1)));
}

bool FrmRueck::showLoaded(const Inputs &in)
{
    const calc::Separators seps = separators();
    const calc::BendJob &job = in.job;
    const std::optional<double> loaded = calc::LoadedOuterRadius(job.section, job.material, job.desiredOuterRadius);
    const QString loadedText = loaded ? format(*loaded, 1) : QString();
    if (!loaded
        || calc::CheckInfeedInputs(in.rollText.toStdString(), loadedText.toStdString(), in.machineText.toStdString(),
                                   seps)) {
        showWrong({texts::kUnreachable});
        return false;
    }
    showWrong({});
    // An infeed set typed outside what the machine can set is named at once;
    // the plan does not depend on it.
    if (QStringList wrong; !ui.txteingestellt->text().trimmed().isEmpty() && !readInfeedSet(in, wrong))
        showWrong(wrong);
    ui.txtlast->setText(loadedText);
    const calc::Infeed infeed
        = calc::ComputeInfeed(in.rollText.toStdString(), loadedText.toStdString(), in.machineText.toStdString(), seps);
    ui.txtdzlast->setText(qtext(infeed.direct));
    ui.txtslast->setText(qtext(infeed.stepwise));
    if (const std::optional<double> z = infeedFor(job, job.material.yieldStrength, in.settings.scaleStep))
        ui.txtskalawert->setText(format(*z, scaleDecimals()));
    return true;
}

FrmRueck::PlanState FrmRueck::showPlan(const Inputs &in)
{
    const int decimals = scaleDecimals();
    PlanState plan;
    plan.passes = passesOf(in.job);
    plan.advice = calc::FirstPass(in.job, in.settings);
    if (!plan.advice)
        return plan;
    const auto bendLine = [&](int pass, const calc::PassAdvice &a) {
        const QString expected = std::isfinite(a.expectedOuterRadius)
            ? (pass == 1 ? texts::kExpectedFirst : texts::kExpected).arg(format(a.expectedOuterRadius, 1))
            : QString();
        return texts::kPass.arg(pass).arg(format(a.infeed, decimals), expected);
    };
    if (plan.advice->kind == calc::PassAdviceKind::Bend)
        ui.durchgaenge->addItem(bendLine(1, *plan.advice));
    std::vector<calc::MeasuredPass> measured;
    for (int i = 0; i < plan.passes.size(); ++i) {
        const Pass &pass = plan.passes.at(i);
        plan.first = false;
        plan.advice = calc::NextPass(in.job, in.settings, pass.infeedSet, pass.measuredOuterRadius);
        if (!plan.advice)
            break;
        // The batch's yield after this pass, as its one owner gives it.
        measured.push_back({pass.infeedSet, pass.measuredOuterRadius, 1});
        plan.batch = calc::AdviseBatch(in.job, in.settings, measured);
        const std::optional<double> yield = plan.batch.effectiveYield;
        ui.durchgaenge->addItem(
            texts::kMeasured.arg(i + 1).arg(format(pass.measuredOuterRadius, 1), format(pass.infeedSet, decimals),
                                            yield ? texts::kMeasuredYield.arg(format(*yield, 0)) : QString()));
        if (plan.advice->kind == calc::PassAdviceKind::Bend)
            ui.durchgaenge->addItem(bendLine(i + 2, *plan.advice));
    }
    return plan;
}

void FrmRueck::showNextStep(const Inputs &in, const PlanState &plan)
{
    const int decimals = scaleDecimals();
    const QString desired = format(in.job.desiredOuterRadius, 1);
    const QString band = format(in.job.desiredOuterRadius * in.settings.tolerance, 1);
    QString next;
    if (!plan.advice) {
        next = plan.first ? texts::kNoPlan : texts::kNoNextPass;
    } else {
        switch (plan.advice->kind) {
        case calc::PassAdviceKind::Bend: next = texts::kNextBend.arg(format(plan.advice->infeed, decimals)); break;
        case calc::PassAdviceKind::Done: next = texts::kDone.arg(desired, band); break;
        case calc::PassAdviceKind::OverBent: next = texts::kOverBent.arg(desired, band); break;
        case calc::PassAdviceKind::ScaleTooCoarse: next = texts::kScaleTooCoarse; break;
        }
    }
    ui.lbnaechstes->setText(next);
    if (!plan.advice || plan.advice->kind != calc::PassAdviceKind::Bend)
        return;

    // The one number to set leads, with the stepwise infeed of the same
    // setting and the radius to expect from it.
    const double z = plan.advice->infeed;
    ui.lbeinstellen->setText(texts::kToSet.arg(format(z, decimals)));
    ui.lbschrittweise->setText(texts::kToSetStepwise.arg(format(stepwiseFor(in.job, z), decimals)));
    if (std::isfinite(plan.advice->expectedOuterRadius))
        ui.lberwartet->setText((plan.first ? texts::kExpectRadiusFirst : texts::kExpectRadius)
                                   .arg(format(plan.advice->expectedOuterRadius, 1)));
    // The infeed set for the pass starts as the plan's.
    if (!m_infeedTyped) {
        const QSignalBlocker quiet(ui.txteingestellt);
        ui.txteingestellt->setText(format(z, decimals));
    }
}

void FrmRueck::showBand(const Inputs &in, const PlanState &plan)
{
    const int decimals = scaleDecimals();
    const double step = in.settings.scaleStep;
    const calc::BendJob &job = in.job;
    const bool bend = plan.advice && plan.advice->kind == calc::PassAdviceKind::Bend;
    std::optional<double> from, to;
    QString why;
    if (!plan.first && bend && plan.batch.effectiveYield) {
        // After a measurement: from the pass to set, which approaches
        // carefully, to the infeed the batch's calibration asks for.
        from = plan.advice->infeed;
        to = infeedFor(job, *plan.batch.effectiveYield, step);
        why = texts::kBandOfBatch.arg(format(*plan.batch.effectiveYield, 0));
    } else {
        // Before one: from the plan's first pass for the lowest yield strength
        // of the band (which reckons with a machine that bends tighter) to the
        // infeed for the highest on a machine as its geometry says.
        const double low = in.certificate ? *in.certificate * (1 - kCertificateSpread) : in.minimumYield;
        const double high
            = in.certificate ? *in.certificate * (1 + kCertificateSpread) : in.minimumYield * kBandAboveMinimum;
        calc::BendJob lowJob = job;
        lowJob.material.yieldStrength = low;
        if (const std::optional<calc::PassAdvice> first = calc::FirstPass(lowJob, in.settings);
            first && first->kind == calc::PassAdviceKind::Bend)
            from = first->infeed;
        to = infeedFor(job, high, step);
        why = texts::kBand.arg(format(low, 1), format(high, 1),
                               in.certificate ? texts::kBandOfCertificate : texts::kBandOfMinimum);
        ui.txtbandvon->setToolTip(texts::kBandFrom);
    }
    if (!from || !to)
        return;
    // The infeed to set lies inside the band shown beside it.
    double low = std::min(*from, *to), high = std::max(*from, *to);
    if (bend) {
        low = std::min(low, plan.advice->infeed);
        high = std::max(high, plan.advice->infeed);
    }
    ui.txtbandvon->setText(format(low, decimals));
    ui.txtbandbis->setText(format(high, decimals));
    ui.lbband->setText(why);
}

void FrmRueck::showMeasured(const PlanState &plan)
{
    if (plan.passes.isEmpty())
        return;
    const Pass &last = plan.passes.last();
    ui.txtgemessen->setText(last.shownRadius);
    ui.txtgemesseneszustellung->setText(format(last.infeedSet, scaleDecimals()));
    if (plan.batch.effectiveYield) {
        ui.txtwirksam->setText(format(*plan.batch.effectiveYield, 0));
        if (plan.batch.nextPart && plan.batch.nextPart->kind == calc::PassAdviceKind::Bend)
            ui.txtnaechstesteil->setText(format(plan.batch.nextPart->infeed, scaleDecimals()));
    } else {
        ui.txtwirksam->setText(texts::kNoEffectiveYield);
        ui.txtwirksam->setToolTip(texts::kNoEffectiveYieldWhy);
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
    // The batch's passes on this job, this one last, as their one owner
    // reads them.
    std::vector<calc::MeasuredPass> passes;
    for (const Pass &p : passesOf(in->job))
        passes.push_back({p.infeedSet, p.measuredOuterRadius, 1});
    passes.push_back({*infeedSet, *reached, 1});
    const calc::BatchAdvice batch = calc::AdviseBatch(in->job, in->settings, passes);
    m.effectiveYield = batch.effectiveYield;
    if (batch.nextPart && batch.nextPart->kind == calc::PassAdviceKind::Bend)
        m.nextPartInfeed = batch.nextPart->infeed;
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

calc::MachineKnowledge FrmRueck::machineFor(double shaftDistance) const
{
    if (m_machine && m_knownShaftDistance == shaftDistance)
        return *m_machine;
    return {};
}

QString FrmRueck::jobKey(const calc::BendJob &job)
{
    // Only to tell jobs apart in this window; the numbers as read, in full.
    QString key = QString::number(int(job.section.shape));
    for (const double v : {job.section.height, job.section.width, job.section.wall, job.rollRadius, job.shaftDistance,
                           job.desiredOuterRadius})
        key += QLatin1Char(' ') + QString::number(v, 'g', 17);
    return key;
}

void FrmRueck::measurementTaken(const Job &evaluated)
{
    m_mainJob = evaluated;
    QStringList wrong;
    const std::optional<SpringbackMeasurement> m = measurement(wrong);
    const std::optional<SpringbackJob> j = job();
    if (!m || !j) {
        showWrong(wrong);
        return;
    }
    m_passes[jobKey(j->job)] << Pass{m->infeedSet, m->reachedOuterRadius, m_mainJob.text(JobField::RadiusReached)};
    m_last = m;

    // The next pass's infeed is the plan's again.
    m_infeedTyped = false;
    recompute();
    emit measured(*m);
}

} // namespace kalmero
