#include "helix/frmwendel.h"

#include "ui/kit/builders.h"
#include "ui/kit/commandbutton.h"
#include "ui/kit/fieldtext.h"
#include "ui/kit/forms.h"
#include "ui/kit/look.h"
#include "ui/kit/messages.h"
#include "ui/kit/textbox.h"
#include "ui/kit/twips.h"
#include "ui/main/eingang.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace kalmero {

using helix::HelixSheet;

namespace {

// The window is laid out in twips throughout. The places below are those of
// its description; the sizes it leaves open have names.
constexpr int kWindowWidth = 5352;
constexpr int kCaptionLeft = 1920; // the column of the captions
constexpr int kFieldLeft = 3600;   // the column of the fields
constexpr int kFieldWidth = 975, kFieldHeight = 285;
// A caption above its field runs to the window's right edge on one line; a
// caption beside its field ends where the field begins and has two lines.
constexpr int kCaptionHeight = 240;
constexpr int kCaptionBesideHeight = 480;
constexpr int kLetterWidth = 195, kLetterHeight = 255;
constexpr int kMarkSize = 375;
constexpr int kRuleThickness = 15; // one pixel
// The bottom row: the twist angle, the length over which it is reached, "OK".
constexpr int kBottomRowTop = 7320;
constexpr int kTwistLeft = 1080, kTwistWidth = 495;
constexpr int kTwistLengthCaptionLeft = 1680, kTwistLengthLeft = 2880;

QLabel *drawing(QWidget *parent, const char *name, const QString &file, const QRect &place)
{
    QLabel *l = addLabel(parent, name, QString(), place);
    l->setPixmap(look::svgPixmap(file, place.size()));
    return l;
}

// A letter on a drawing, placed in twips from the drawing's top left.
QLabel *letter(QLabel *drawing, const char *name, const QString &text, int left, int top)
{
    QLabel *l = addLabel(drawing, name, text, twipsRect(left, top, kLetterWidth, kLetterHeight));
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

QLabel *mark(QWidget *parent, const char *name, const QColor &color, int left, int top)
{
    QLabel *l = addLabel(parent, name, "X", twipsRect(left, top, kMarkSize, kMarkSize));
    QFont f("MS Sans Serif");
    f.setPointSizeF(13.5);
    f.setBold(true);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
    return l;
}

} // namespace

FrmWendel::FrmWendel(Eingang &eingang, Forms &forms, OpenInfeed openInfeed)
    : DialogWindow(Window::FRMWENDEL, "WENDEL", twipsRect(6360, 840, kWindowWidth, 7860), look::dialogBlue)
    , m_eingang(eingang)
    , m_forms(forms)
    , m_openInfeed(std::move(openInfeed))
{
    // The decoration first, so that it lies beneath the fields and captions.
    buildDecoration();
    buildFields();

    connect(field(&HelixSheet::abr), &TextBox::lostFocus, this, [this] { run(helix::CompleteFromTreadWidth); });
    connect(field(&HelixSheet::sh), &TextBox::lostFocus, this, [this] { run(helix::CompleteFromStepHeight); });
    connect(field(&HelixSheet::ast), &TextBox::lostFocus, this, [this] { run(helix::CompleteFromStepCount); });
    ui.Command1->installEventFilter(this);
    connect(ui.Command1, &QPushButton::clicked, this, &FrmWendel::ok);
}

FrmWendel::~FrmWendel()
{
    // The field that has the focus loses it while the window is taken apart;
    // no completion may run on a window that is half gone.
    for (TextBox *box : {field(&HelixSheet::abr), field(&HelixSheet::sh), field(&HelixSheet::ast)})
        disconnect(box, nullptr, this, nullptr);
    ui.Command1->removeEventFilter(this);
}

void FrmWendel::buildFields()
{
    // Where the fields the user sees stand, in twips; the inputs take the
    // focus and select their text, the results are read-only.
    struct Place
    {
        std::string HelixSheet::*member;
        QRect twips;
        Qt::Alignment alignment;
        bool input;
    };
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    static const Place places[] = {
        {&HelixSheet::R, {kFieldLeft, 600, kFieldWidth, kFieldHeight}, right, true},
        {&HelixSheet::uw, {kFieldLeft, 1440, kFieldWidth, kFieldHeight}, right, true},
        {&HelixSheet::gh, {kFieldLeft, 2640, kFieldWidth, kFieldHeight}, right, true},
        {&HelixSheet::abr, {kFieldLeft, 3600, kFieldWidth, kFieldHeight}, right, true},
        {&HelixSheet::sh, {kFieldLeft, 4080, kFieldWidth, kFieldHeight}, right, true},
        {&HelixSheet::ast, {kFieldLeft, 4800, kFieldWidth, kFieldHeight}, right, true},
        {&HelixSheet::s, {kFieldLeft, 5520, kFieldWidth, kFieldHeight}, right, false},
        {&HelixSheet::stw, {kFieldLeft, 6600, kFieldWidth, kFieldHeight}, right, false},
        {&HelixSheet::KWG, {kTwistLeft, kBottomRowTop, kTwistWidth, kFieldHeight}, Qt::AlignCenter, true},
        {&HelixSheet::KWL, {kTwistLengthLeft, kBottomRowTop, kFieldWidth, kFieldHeight}, Qt::AlignCenter, false},
    };

    // Every field of the sheet with its initial text.
    const HelixSheet initial;
    const auto &fields = HelixSheet::fields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        auto *box = new TextBox(fields[i].name, this);
        box->setText(qtext(initial.*fields[i].member));
        m_sheetFields[i] = {fields[i].member, box};
        if (!fields[i].shown) {
            box->setFocusPolicy(Qt::NoFocus);
            box->hide();
            continue;
        }
        const auto place = std::find_if(std::begin(places), std::end(places),
                                        [&](const Place &p) { return p.member == fields[i].member; });
        Q_ASSERT(place != std::end(places));
        const QRect &t = place->twips;
        box->setGeometry(twipsRect(t.x(), t.y(), t.width(), t.height()));
        box->setAlignment(place->alignment);
        if (place->input) {
            box->setSelectAllOnFocus(true);
        } else {
            box->setBorderless();
            box->setLocked(true);
            box->setFocusPolicy(Qt::NoFocus);
        }
    }

    ui.Command1 = addButton(this, "Command1", "OK", twipsRect(3960, kBottomRowTop, 735, 375), look::okGreen);
    // A mouse click takes the focus first, so the field left and "OK" raise
    // their focus events before the click.
    ui.Command1->setFocusPolicy(Qt::StrongFocus);

    // The inputs in their tab order, then "OK".
    QWidget *order[] = {field(&HelixSheet::R),
                        field(&HelixSheet::uw),
                        field(&HelixSheet::gh),
                        field(&HelixSheet::abr),
                        field(&HelixSheet::sh),
                        field(&HelixSheet::ast),
                        ui.Command1,
                        field(&HelixSheet::KWG)};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // Captions above their fields, and beside them.
    const auto above
        = [](int top) { return twipsRect(kCaptionLeft, top, kWindowWidth - kCaptionLeft, kCaptionHeight); };
    const auto beside
        = [](int top, int height) { return twipsRect(kCaptionLeft, top, kFieldLeft - kCaptionLeft, height); };
    const auto caption = [](QWidget *parent, const char *name, const QString &text, const QRect &place) {
        return addLabel(parent, name, text, place, LabelLines::Wrapped, Qt::AlignLeft | Qt::AlignTop);
    };
    ui.lbR = caption(this, "lbR", "Wendelradius (R) in mm.:", above(360));
    ui.lbRFase = caption(this, "lbRFase", "(neutrale Fase)", beside(600, kFieldHeight));
    ui.lbuw = caption(this, "lbuw", "Umdrehung der Wendel (U) in Grad°:", above(1200));
    ui.lbgh = caption(this, "lbgh", "Geschosshöhe (H) in mm.:", above(2400));
    ui.lbabr = caption(this, "lbabr", "Auftrittbreite (T) in mm.:", beside(3600, kCaptionBesideHeight));
    ui.lbsh = caption(this, "lbsh", "Stufenhöhe (S) in mm.:", beside(4080, kCaptionBesideHeight));
    ui.lbast = caption(this, "lbast", "Anzahl Stufen / Auftritte(1,2,3...):", above(4560));
    ui.lbs = caption(this, "lbs", "Steigungswinkel (X) in Grad:", above(5280));
    ui.lbstw = caption(this, "lbstw", "Stufenwinkel (Y) in Grad:", above(6360));
    ui.lbKWG = caption(this, "lbKWG", "Verdrehung°:", twipsRect(0, kBottomRowTop, kTwistLeft, kFieldHeight));
    ui.lbKWG->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ui.lbKWG->setWordWrap(false);
    look::setBackground(ui.lbKWG, Qt::white);
    ui.lbKWL = caption(
        this, "lbKWL", "auf Länge mm.:",
        twipsRect(kTwistLengthCaptionLeft, kBottomRowTop, kTwistLengthLeft - kTwistLengthCaptionLeft, kFieldHeight));
    ui.lbKWL->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ui.lbKWL->setWordWrap(false);
    // The caption's place is narrow for the toolkit's default face.
    QFont narrow = ui.lbKWL->font();
    narrow.setPointSizeF(7.5);
    ui.lbKWL->setFont(narrow);
    look::setBackground(ui.lbKWL, QApplication::palette().color(QPalette::Base));
}

void FrmWendel::buildDecoration()
{
    ui.Image1 = drawing(this, "Image1", ":/helix/plan.svg", twipsRect(0, 120, 1830, 1800));
    ui.letterU = letter(ui.Image1, "letterU", "U", 120, 600);
    ui.letterR = letter(ui.Image1, "letterR", "R", 480, 600);
    ui.Image2 = drawing(this, "Image2", ":/helix/elevation.svg", twipsRect(0, 1920, 1755, 1995));
    ui.letterH = letter(ui.Image2, "letterH", "H", 120, 960);
    ui.Image3 = drawing(this, "Image3", ":/helix/stairs.svg", twipsRect(0, 3960, 1755, 1575));
    ui.letterT = letter(ui.Image3, "letterT", "T", 480, 240);
    ui.letterS = letter(ui.Image3, "letterS", "S", 1560, 360);
    ui.letterX = letter(ui.Image3, "letterX", "X", 600, 960);
    ui.Image4 = drawing(this, "Image4", ":/helix/step.svg", twipsRect(0, 6120, 1335, 645));
    ui.letterY = letter(ui.Image4, "letterY", "Y", 360, 240);
    ui.letterT2 = letter(ui.Image4, "letterT2", "T", 1080, 240);

    const int ruleTops[] = {1920, 3480, 6000, 7080};
    for (std::size_t i = 0; i < ui.lines.size(); ++i)
        ui.lines[i] = addPanel(this, QString("Line%1").arg(i + 1).toLatin1().constData(),
                               twipsRect(kCaptionLeft, ruleTops[i], 4680 - kCaptionLeft, kRuleThickness), Qt::black);

    // The green marks stand beside what the main computation reads, the red
    // ones beside what the completions read; the red lines join the three
    // inputs of which the operator gives one.
    const int greenRows[] = {600, 2640, 3600, 4800};
    for (std::size_t i = 0; i < ui.greenMarks.size(); ++i)
        ui.greenMarks[i]
            = mark(this, QString("greenMark%1").arg(i + 1).toLatin1().constData(), look::okGreen, 4560, greenRows[i]);
    const int redRows[] = {600, 1440, 2640, 3600, 4080, 4800};
    for (std::size_t i = 0; i < ui.redMarks.size(); ++i)
        ui.redMarks[i]
            = mark(this, QString("redMark%1").arg(i + 1).toLatin1().constData(), look::red, 4800, redRows[i]);
    ui.redLines[0] = addPanel(this, "Line5", twipsRect(5040, 3840, kRuleThickness, 4200 - 3840), look::red);
    ui.redLines[1] = addPanel(this, "Line6", twipsRect(5040, 4320, kRuleThickness, 5040 - 4320), look::red);
}

TextBox *FrmWendel::field(std::string helix::HelixSheet::*member) const
{
    for (const auto &[m, box] : m_sheetFields)
        if (m == member)
            return box;
    Q_ASSERT(false);
    return nullptr;
}

helix::HelixSheet FrmWendel::sheet() const
{
    helix::HelixSheet sheet;
    for (const auto &[member, box] : m_sheetFields)
        sheet.*member = text(box);
    return sheet;
}

void FrmWendel::setSheet(const helix::HelixSheet &sheet)
{
    for (const auto &[member, box] : m_sheetFields) {
        const QString value = qtext(sheet.*member);
        // A field the procedure left alone keeps its cursor and selection.
        if (box->text() != value)
            box->setText(value);
    }
}

void FrmWendel::run(void (*procedure)(helix::HelixSheet &, const calc::Separators &))
{
    helix::HelixSheet s = sheet();
    procedure(s, separators());
    setSheet(s);
}

void FrmWendel::completeHelixInputs()
{
    run(helix::CompleteHelixInputs);
}

void FrmWendel::ok()
{
    // Without all four inputs the computation would mix texts of an earlier
    // run with new values and still hand a bending radius to the infeed.
    if (!helix::HelixInputsComplete(sheet(), separators())) {
        m_eingang.notice(messages::kNoHelixData);
        return;
    }
    run(helix::ComputeHelix);
    transferHelixResult();
}

void FrmWendel::transferHelixResult()
{
    Eingang::Ui &main = m_eingang.ui;
    m_forms.show(Window::Eingang);
    main.kwl->show();
    main.KWG->show();
    main.lbkwl->show();
    main.lbkwg->show();
    main.kwl->setText(field(&HelixSheet::KWL)->text());
    main.KWG->setText(field(&HelixSheet::KWG)->text());
    main.lbradius->show();
    write(main.txtradius,
          helix::OuterBendingRadius(m_eingang.job().text(JobField::Material).toStdString(), sheet(), separators()));
    main.rl->show();
    main.rl->setText(field(&HelixSheet::RL)->text());
    main.lbrl->show();
    // The twist and the tube length belong to this helix's bending radius.
    m_eingang.resultsComputed({main.KWG, main.kwl, main.rl}, {main.txtradius, main.txtmat});

    // The infeed dialog with the outer bending radius filled in and locked:
    // the operator only confirms it there.
    if (m_openInfeed)
        m_openInfeed(m_eingang.job().text(JobField::DesiredRadius), field(&HelixSheet::R)->text());
}

bool FrmWendel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui.Command1 && event->type() == QEvent::FocusIn)
        completeHelixInputs();
    return QWidget::eventFilter(watched, event);
}

} // namespace kalmero
