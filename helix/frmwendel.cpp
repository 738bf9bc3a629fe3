#include "helix/frmwendel.h"

#include "ui/kit/commandbutton.h"
#include "ui/kit/fieldtext.h"
#include "ui/kit/forms.h"
#include "ui/kit/textbox.h"
#include "ui/kit/twips.h"
#include "ui/main/eingang.h"
#include "ui/main/frmradius.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSvgRenderer>

namespace kalmero {

namespace {

const QColor kBackground(128, 128, 255);
const QColor kGreen(0, 255, 0);
const QColor kRed(255, 0, 0);

QLabel *caption(QWidget *parent, const char *name, const QString &text, const QRect &place)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setGeometry(place);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setWordWrap(true);
    return l;
}

void setBackground(QWidget *w, const QColor &color)
{
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, color);
    w->setPalette(p);
}

QLabel *drawing(QWidget *parent, const char *name, const QString &file, const QRect &place)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setGeometry(place);
    QPixmap picture(place.size());
    picture.fill(Qt::transparent);
    QSvgRenderer renderer(file);
    QPainter painter(&picture);
    renderer.render(&painter);
    painter.end();
    l->setPixmap(picture);
    return l;
}

// A letter on a drawing, placed in twips from the drawing's top left.
QLabel *letter(QLabel *drawing, const char *name, const QString &text, int left, int top)
{
    auto *l = new QLabel(text, drawing);
    l->setObjectName(name);
    l->setGeometry(twipsRect(left, top, 195, 255));
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

QLabel *mark(QWidget *parent, const char *name, const QColor &color, int left, int top)
{
    auto *l = new QLabel("X", parent);
    l->setObjectName(name);
    l->setGeometry(twipsRect(left, top, 375, 375));
    QFont f("MS Sans Serif");
    f.setPointSizeF(13.5);
    f.setBold(true);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
    return l;
}

QFrame *line(QWidget *parent, const char *name, const QColor &color, const QRect &place)
{
    auto *l = new QFrame(parent);
    l->setObjectName(name);
    l->setFrameShape(QFrame::NoFrame);
    l->setGeometry(place);
    setBackground(l, color);
    return l;
}

} // namespace

FrmWendel::FrmWendel(Eingang &eingang, Forms &forms)
    : DialogWindow(Window::FRMWENDEL, "WENDEL", twipsRect(6360, 840, 5352, 7860), kBackground)
    , m_eingang(eingang)
    , m_forms(forms)
{

    // The decoration first, so that it lies beneath the fields and captions.
    buildDecoration();
    buildFields();

    connect(ui.abr, &TextBox::lostFocus, this, [this] { run(helix::CompleteFromTreadWidth); });
    connect(ui.sh, &TextBox::lostFocus, this, [this] { run(helix::CompleteFromStepHeight); });
    connect(ui.ast, &TextBox::lostFocus, this, [this] { run(helix::CompleteFromStepCount); });
    ui.Command1->installEventFilter(this);
    connect(ui.Command1, &QPushButton::clicked, this, &FrmWendel::ok);
}

FrmWendel::~FrmWendel()
{
    // The field that has the focus loses it while the window is taken apart;
    // no completion may run on a window that is half gone.
    for (TextBox *field : {ui.abr, ui.sh, ui.ast})
        disconnect(field, nullptr, this, nullptr);
    ui.Command1->removeEventFilter(this);
}

void FrmWendel::buildFields()
{
    const auto input = [this](const char *name, int left, int top) {
        auto *t = new TextBox(name, this);
        t->setGeometry(twipsRect(left, top, 975, 285));
        t->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        t->setSelectAllOnFocus(true);
        return t;
    };
    const auto result = [this](const char *name, int left, int top) {
        auto *t = new TextBox(name, this);
        t->setGeometry(twipsRect(left, top, 975, 285));
        t->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        t->setBorderless();
        t->setLocked(true);
        t->setFocusPolicy(Qt::NoFocus);
        return t;
    };

    // The inputs in their tab order, then "OK".
    ui.R = input("R", 3600, 600);
    ui.uw = input("uw", 3600, 1440);
    ui.gh = input("gh", 3600, 2640);
    ui.abr = input("abr", 3600, 3600);
    ui.sh = input("sh", 3600, 4080);
    ui.ast = input("ast", 3600, 4800);

    ui.Command1 = new CommandButton("Command1", "OK", kGreen, this);
    ui.Command1->setGeometry(twipsRect(3960, 7320, 735, 375));
    // A mouse click takes the focus first, so the field left and "OK" raise
    // their focus events before the click.
    ui.Command1->setFocusPolicy(Qt::StrongFocus);

    ui.KWG = input("KWG", 1080, 7320);
    ui.KWG->setGeometry(twipsRect(1080, 7320, 495, 285));
    ui.KWG->setAlignment(Qt::AlignCenter);
    ui.KWG->setText("10");

    ui.s = result("s", 3600, 5520);
    ui.stw = result("stw", 3600, 6600);
    ui.KWL = result("KWL", 2880, 7320);
    ui.KWL->setAlignment(Qt::AlignCenter);

    QWidget *order[] = {ui.R, ui.uw, ui.gh, ui.abr, ui.sh, ui.ast, ui.Command1, ui.KWG};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    TextBox **hidden[] = {&ui.Text1, &ui.Text2, &ui.pi, &ui.s0, &ui.b, &ui.coss, &ui.ss,
                          &ui.RL,    &ui.x,     &ui.y,  &ui.BR, &ui.RS, &ui.VS};
    const char *hiddenNames[] = {"Text1", "Text2", "pi", "s0", "b", "coss", "ss", "RL", "x", "y", "BR", "RS", "VS"};
    for (std::size_t i = 0; i < std::size(hidden); ++i) {
        auto *t = new TextBox(hiddenNames[i], this);
        t->setFocusPolicy(Qt::NoFocus);
        t->hide();
        *hidden[i] = t;
    }

    const int full = 5352 - 1920;
    ui.lbR = caption(this, "lbR", "Wendelradius (R) in mm.:", twipsRect(1920, 360, full, 240));
    ui.lbRFase = caption(this, "lbRFase", "(neutrale Fase)", twipsRect(1920, 600, 1680, 285));
    ui.lbuw = caption(this, "lbuw", "Umdrehung der Wendel (U) in Grad°:", twipsRect(1920, 1200, full, 240));
    ui.lbgh = caption(this, "lbgh", "Geschosshöhe (H) in mm.:", twipsRect(1920, 2400, full, 240));
    ui.lbabr = caption(this, "lbabr", "Auftrittbreite (T) in mm.:", twipsRect(1920, 3600, 1680, 480));
    ui.lbsh = caption(this, "lbsh", "Stufenhöhe (S) in mm.:", twipsRect(1920, 4080, 1680, 480));
    ui.lbast = caption(this, "lbast", "Anzahl Stufen / Auftritte(1,2,3...):", twipsRect(1920, 4560, full, 240));
    ui.lbs = caption(this, "lbs", "Steigungswinkel (X) in Grad:", twipsRect(1920, 5280, full, 240));
    ui.lbstw = caption(this, "lbstw", "Stufenwinkel (Y) in Grad:", twipsRect(1920, 6360, full, 240));
    ui.lbKWG = caption(this, "lbKWG", "Verdrehung°:", twipsRect(0, 7320, 1080, 285));
    ui.lbKWG->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ui.lbKWG->setWordWrap(false);
    setBackground(ui.lbKWG, Qt::white);
    ui.lbKWL = caption(this, "lbKWL", "auf Länge mm.:", twipsRect(1680, 7320, 1200, 285));
    ui.lbKWL->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ui.lbKWL->setWordWrap(false);
    // The caption's place is narrow for the toolkit's default face.
    QFont narrow = ui.lbKWL->font();
    narrow.setPointSizeF(7.5);
    ui.lbKWL->setFont(narrow);
    setBackground(ui.lbKWL, QApplication::palette().color(QPalette::Base));

    const auto &fields = helix::HelixSheet::fields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        auto *box = findChild<TextBox *>(QString::fromLatin1(fields[i].first), Qt::FindDirectChildrenOnly);
        Q_ASSERT(box);
        m_sheetFields[i] = {fields[i].second, box};
    }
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
        ui.lines[i] = line(this, QString("Line%1").arg(i + 1).toLatin1().constData(), Qt::black,
                           twipsRect(1920, ruleTops[i], 4680 - 1920, 15));

    // The green marks stand beside what the main computation reads, the red
    // ones beside what the completions read; the red lines join the three
    // inputs of which the operator gives one.
    const int greenRows[] = {600, 2640, 3600, 4800};
    for (std::size_t i = 0; i < ui.greenMarks.size(); ++i)
        ui.greenMarks[i] = mark(this, QString("greenMark%1").arg(i + 1).toLatin1().constData(), kGreen, 4560,
                                greenRows[i]);
    const int redRows[] = {600, 1440, 2640, 3600, 4080, 4800};
    for (std::size_t i = 0; i < ui.redMarks.size(); ++i)
        ui.redMarks[i] = mark(this, QString("redMark%1").arg(i + 1).toLatin1().constData(), kRed, 4800,
                              redRows[i]);
    ui.redLines[0] = line(this, "Line5", kRed, twipsRect(5040, 3840, 15, 4200 - 3840));
    ui.redLines[1] = line(this, "Line6", kRed, twipsRect(5040, 4320, 15, 5040 - 4320));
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
        m_eingang.notice("Bitte geben Sie zunächst alle Wendeldaten ein!");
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
    main.kwl->setText(ui.KWL->text());
    main.KWG->setText(ui.KWG->text());
    main.lbradius->show();
    write(main.txtradius, helix::OuterBendingRadius(text(main.txtmat), sheet(), separators()));
    main.rl->show();
    main.rl->setText(ui.RL->text());
    main.lbrl->show();

    // The infeed dialog with the outer bending radius filled in and locked:
    // the operator only confirms it there.
    auto *dialog = m_forms.show<FrmRadius>();
    if (!dialog)
        return;
    dialog->ui.radius->setText(main.txtradius->text());
    dialog->ui.labelw->show();
    dialog->ui.wr->show();
    dialog->ui.wr->setText(ui.R->text());
    dialog->ui.Label2->show();
    dialog->ui.radius->setLocked(true);
}


bool FrmWendel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui.Command1 && event->type() == QEvent::FocusIn)
        completeHelixInputs();
    return QWidget::eventFilter(watched, event);
}

} // namespace kalmero
