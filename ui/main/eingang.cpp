#include "ui/main/eingang.h"

#include "calc/checked.h"
#include "calc/measurement.h"
#include "ui/kit/builders.h"
#include "ui/kit/fieldtext.h"
#include "ui/kit/forms.h"
#include "ui/kit/look.h"
#include "ui/kit/messages.h"
#include "ui/kit/picturebutton.h"
#include "ui/kit/textbox.h"
#include "ui/kit/twips.h"
#include "ui/main/eingang_readingtexts.h"
#include "ui/main/hinweis.h"

#include <QCloseEvent>
#include <QFrame>
#include <QIcon>
#include <QLabel>

namespace kalmero {

Eingang::Eingang(Forms &forms)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_forms(forms)
{
    setObjectName(windowName(name));
    setWindowTitle("Kalmero");
    look::setBackground(this, look::mainBlue);
    resize(px(11880), px(8130));

    buildButtons();
    buildMasterDataPanel();
    buildResultsPanel();
    buildOrderRow();
    buildReadingDoubt();

    connect(ui.Command1, &QPushButton::clicked, this, &Eingang::neu);
    connect(ui.ende, &QPushButton::clicked, this, &Eingang::ende);
    // Runs inside the write that changes the text, as the infeed dialog and
    // "NEU" expect.
    connect(ui.txtdz, &QLineEdit::textChanged, this, &Eingang::txtdzChanged);
    connect(ui.radius, &QPushButton::clicked, this, &Eingang::radiusClick);
    connect(ui.messwert, &QPushButton::clicked, this, &Eingang::messwertClick);
    connect(ui.txtmw, &QLineEdit::textChanged, this, [this] { m_takenReading.reset(); });
    // A result the operator types over is his value, no computed one.
    for (TextBox *typed : {ui.txtdz, ui.txts, ui.txtar, ui.txtmw})
        connect(typed, &QLineEdit::textEdited, this, [this, typed] { m_outdated.forget(typed); });
    connect(&m_outdated, &OutdatedResults::changed, this, &Eingang::showOutdated);

    // Every change of the job is told, after the window's own steps above.
    for (int i = 0; i < kJobFieldCount; ++i)
        connect(field(JobField(i)), &QLineEdit::textChanged, this, &Eingang::emitJobChanged);
    connect(&m_outdated, &OutdatedResults::changed, this, &Eingang::emitJobChanged);
    connect(ui.txtmw, &QLineEdit::textEdited, this, [this] { ++m_readingNumber; });

    connect(ui.txtar, &QLineEdit::textEdited, this, [this] { m_radiusTyped = true; });
    connect(ui.uebernehmen, &QPushButton::clicked, this, &Eingang::confirmReading);
    // The line speaks of the reading and the job as they stood at the click:
    // a new reading, or another input, withdraws it.
    for (TextBox *input : {ui.txtmw, ui.txtabzug, ui.txtbruecke, ui.txtmat, ui.txtrolle, ui.txtmas, ui.txtdz, ui.txtar})
        connect(input, &QLineEdit::textChanged, this, &Eingang::withdrawDoubt);
}

TextBox *Eingang::field(JobField part) const
{
    switch (part) {
    case JobField::Material: return ui.txtmat;
    case JobField::ShaftDistance: return ui.txtmas;
    case JobField::RollRadius: return ui.txtrolle;
    case JobField::BridgeWidth: return ui.txtbruecke;
    case JobField::Deduction: return ui.txtabzug;
    case JobField::DesiredRadius: return ui.txtradius;
    case JobField::DirectInfeed: return ui.txtdz;
    case JobField::StepwiseInfeed: return ui.txts;
    case JobField::Reading: return ui.txtmw;
    case JobField::RadiusReached: return ui.txtar;
    case JobField::Correction: return ui.txtzuko;
    case JobField::Twist: return ui.KWG;
    case JobField::TwistOnLength: return ui.kwl;
    case JobField::TubeLength: return ui.rl;
    case JobField::Order: return ui.txtauftrag;
    }
    Q_UNREACHABLE();
}

Job Eingang::job() const
{
    std::array<QString, kJobFieldCount> texts;
    for (int i = 0; i < kJobFieldCount; ++i)
        texts[i] = field(JobField(i))->text();
    Job job(texts, separators());
    for (int i = 0; i < kJobFieldCount; ++i)
        job.setOutdatedNote(JobField(i), outdatedNote(field(JobField(i))));
    if (m_takenReading)
        job.setTakenReading(m_takenReading->reading);
    job.setReadingNumber(m_readingNumber);
    return job;
}

void Eingang::emitJobChanged()
{
    emit jobChanged(job());
}

void Eingang::buildButtons()
{
    const auto button = [this](const char *name, const QString &caption, const QString &picture, int left, int top,
                               const QColor &color) {
        auto *b = new PictureButton(name, caption, picture, color, this);
        b->setGeometry(twipsRect(left, top, 1575, 1335));
        return b;
    };
    const QColor &white = look::white;
    ui.material = button("material", "Materialdaten", ":/pictures/material.svg", 120, 120, white);
    ui.maschine = button("maschine", "Maschine", ":/pictures/machine.svg", 1800, 120, white);
    ui.rolle = button("rolle", "Biegewerkzeug / -Rolle", ":/pictures/roll.svg", 3480, 120, white);
    ui.werkzeug = button("werkzeug", "Werkzeug verwalten / auswählen", ":/pictures/tools.svg", 5160, 120, white);
    ui.zustellung = button("zustellung", "berechnen", ":/pictures/infeed.svg", 8400, 120, white);
    ui.zustellung->setToolTip("um in die Eingabe für die Berechnung der notwendigen Zustellung für das Erreichen "
                              "eines bestimmten Biegeradius zu gelangen");
    ui.wendel = button("wendel", "berechnen", ":/pictures/staircase.svg", 10080, 120, white);
    ui.radius
        = button("radius", "Radius ausgeben / Zustellung korrig.", ":/pictures/gauge.svg", 8400, 1560, look::lightRed);
    ui.Command2 = button("Command2", "drucken", ":/pictures/printer.svg", 10080, 1560, white);
    ui.messwert = button("messwert", "Messwert ausgeben", ":/pictures/gauge.svg", 8400, 3000, look::lightYellow);
    ui.messwert->setToolTip("geben sie den gewünschten Radius unter \"aktueller Radius bei Messwert\" ein und "
                            "klicken Sie hier um den Messwert angezeigt zu bekommen.");
    ui.ende = button("ende", "Ende", ":/pictures/door.svg", 10080, 3000, white);

    ui.Command1 = addButton(this, "Command1", "NEU", twipsRect(10680, 4440, 975, 855), look::okGreen);
    ui.Command1->setFont(look::boldFont(this, 13.5));

    // Under "Messwert ausgeben", left of "NEU": the picture beside the caption.
    ui.auftragsbuch = addButton(this, "auftragsbuch", "Auftragsbuch", twipsRect(8400, 4440, 1575, 855), white);
    constexpr QSize kBookSize(22, 16);
    ui.auftragsbuch->setIcon(
        QIcon(look::picture(":/pictures/book.svg", kBookSize, ui.auftragsbuch->devicePixelRatioF())));
    ui.auftragsbuch->setIconSize(kBookSize);

    // Under "Auftragsbuch", in the room the laid-out window leaves there.
    ui.rueckfederung = addButton(this, "rueckfederung", "Rückfederung", twipsRect(8400, 5400, 1575, 855), white);
}

namespace {

// Inside the two panels, whose places are given in twips, the rows stand at
// pixel places of their own: a caption on the left, its field on the right.
constexpr QRect kMasterDataHeading(8, 6, 170, 18);
constexpr int kMasterDataFirstRow = 34, kMasterDataRowStep = 30, kMasterDataRowHeight = 22;
constexpr int kMasterDataLabelLeft = 6, kMasterDataLabelWidth = 120, kMasterDataFieldWidth = 62;
constexpr QRect kResultsHeading(8, 4, 200, 24);
// The twist angle and the length it is reached on share one row.
constexpr QRect kTwistLabel(6, 246, 72, 26), kTwistField(78, 246, 48, 26);
constexpr QRect kTwistLengthLabel(130, 246, 88, 26), kTwistLengthField(218, 246, 74, 26);
constexpr QRect kTubeLengthLabel(6, 280, 192, 24), kTubeLengthField(198, 280, 92, 24);
// The order row's panel is 193 pixels wide.
constexpr QRect kOrderLabel(6, 5, 56, 22), kOrderField(64, 5, 122, 22);

} // namespace

void Eingang::buildMasterDataPanel()
{
    ui.Frame1 = addPanel(this, "Frame1", twipsRect(120, 1680, 2895, 2775), look::panelBlue);

    ui.Label1 = addLabel(ui.Frame1, "Label1", "STAMMDATEN", kMasterDataHeading);
    ui.Label1->setFont(look::boldFont(ui.Label1, ui.Label1->font().pointSizeF(), true));

    struct Row
    {
        const char *label, *caption, *field;
        QLabel **labelOut;
        TextBox **fieldOut;
    };
    const Row rows[] = {
        {"lbmat", "Material mm.:", "txtmat", &ui.lbmat, &ui.txtmat},
        {"lbmas", "Abstand Wellen mm.:", "txtmas", &ui.lbmas, &ui.txtmas},
        {"lbrolle", "Radius Walzen mm.:", "txtrolle", &ui.lbrolle, &ui.txtrolle},
        {"lbbruecke", "Breite Messbruecke:", "txtbruecke", &ui.lbbruecke, &ui.txtbruecke},
        {"lbabzug", "Abzug Bruecke:", "txtabzug", &ui.lbabzug, &ui.txtabzug},
    };
    int top = kMasterDataFirstRow;
    for (const Row &row : rows) {
        const QRect label(kMasterDataLabelLeft, top, kMasterDataLabelWidth, kMasterDataRowHeight);
        *row.labelOut = hidden(addLabel(ui.Frame1, row.label, row.caption, label));
        TextBox *t = addField(ui.Frame1, row.field,
                              QRect(label.right() + 1, top, kMasterDataFieldWidth, kMasterDataRowHeight));
        t->setBorderless();
        t->setLocked(true);
        *row.fieldOut = t;
        top += kMasterDataRowStep;
    }
    // The deduction may be corrected by hand on the main window.
    ui.txtabzug->setLocked(false);
}

void Eingang::buildResultsPanel()
{
    ui.Frame2 = addPanel(this, "Frame2", twipsRect(3360, 1680, 4455, 4695), look::panelBlue);
    QWidget *f = ui.Frame2;

    ui.Label2 = addLabel(f, "Label2", "ERGEBNISSE", kResultsHeading);
    ui.Label2->setFont(look::boldFont(ui.Label2, 12, true));

    const int labelLeft = 6, labelWidth = 174, fieldLeft = 182, fieldWidth = 108;
    const auto row = [&](const char *labelName, const QString &caption, const char *fieldName, int top, int height,
                         QLabel *&l, TextBox *&t) {
        l = hidden(addLabel(f, labelName, caption, QRect(labelLeft, top, labelWidth, height)));
        t = addField(f, fieldName, QRect(fieldLeft, top, fieldWidth, height));
    };

    row("lbradius", "Biegeradius (aussen) mm.:", "txtradius", 34, 26, ui.lbradius, ui.txtradius);
    ui.txtradius->setFont(look::boldFont(ui.txtradius, 12));
    ui.txtradius->setBorderless();
    ui.txtradius->setLocked(true);

    row("lbdz", "Direkte Zustellung mm.:", "txtdz", 64, 36, ui.lbdz, ui.txtdz);
    ui.txtdz->setFont(look::boldFont(ui.txtdz, 18, true));
    ui.txtdz->setBorderless();

    row("lbs", "Schrittweise Zustellung mm.:", "txts", 104, 26, ui.lbs, ui.txts);
    ui.txts->setFont(look::boldFont(ui.txts, 12, true));
    ui.txts->setBorderless();

    row("LBAR", "aktueller Radius bei Messwert:", "txtar", 136, 30, ui.LBAR, ui.txtar);
    ui.txtar->setFont(look::boldFont(ui.txtar, 13.5));
    ui.txtar->setSelectAllOnFocus(true);
    ui.txtar->hide();

    row("LBMW", "Messwert mm.:", "txtmw", 172, 30, ui.LBMW, ui.txtmw);
    ui.LBMW->setToolTip("geben Sie hier den aktuellen Messwert ein und bestäigen Sie \"Radius "
                        "ausgeben/Zustellung korrigieren\"");
    ui.txtmw->setFont(look::boldFont(ui.txtmw, 13.5));
    ui.txtmw->setSelectAllOnFocus(true);
    ui.txtmw->hide();

    row("lbzuko", "Zustellung korrigieren um mm.:", "txtzuko", 208, 30, ui.lbzuko, ui.txtzuko);
    ui.lbzuko->setToolTip("Verändern Sie die aktuelle Position der Mittelwalze um diesen Wert");
    ui.txtzuko->setFont(look::boldFont(ui.txtzuko, 13.5));
    ui.txtzuko->setBorderless();
    ui.txtzuko->setLocked(true);

    ui.lbkwg = hidden(addLabel(f, "lbkwg", "Verdrehung°:", kTwistLabel));
    ui.KWG = addField(f, "KWG", kTwistField);
    ui.lbkwl = hidden(addLabel(f, "lbkwl", "auf Länge mm.:", kTwistLengthLabel));
    ui.kwl = addField(f, "kwl", kTwistLengthField);
    for (TextBox *t : {ui.KWG, ui.kwl}) {
        t->setFont(look::boldFont(t, 12));
        t->setAlignment(Qt::AlignCenter);
        t->setBorderless();
        t->setLocked(true);
        t->hide();
    }

    ui.lbrl = hidden(addLabel(f, "lbrl", "Rohrlänge innerhalb Biegung mm.:", kTubeLengthLabel));
    ui.rl = addField(f, "rl", kTubeLengthField);
    ui.rl->setFont(look::boldFont(ui.rl, 9.75));
    ui.rl->setBorderless();
    ui.rl->setLocked(true);
    ui.rl->hide();

    // Below the results panel, in the room the laid-out window leaves there.
    ui.lbveraltet
        = hidden(addLabel(this, "lbveraltet", QString(), twipsRect(3360, 6435, 4455, 780), LabelLines::Wrapped));
    ui.lbveraltet->setFont(look::boldFont(ui.lbveraltet, ui.lbveraltet->font().pointSizeF()));
    QPalette red = ui.lbveraltet->palette();
    red.setColor(QPalette::WindowText, look::lightRed);
    ui.lbveraltet->setPalette(red);
}

void Eingang::buildOrderRow()
{
    // The order the job belongs to, a free text of the operator's: the job
    // sheet starts with it, and every journal entry of the job carries it,
    // so that a filter by order finds the job's measurements. Under the
    // master data, in the room the laid-out window leaves there.
    ui.Frame3 = addPanel(this, "Frame3", twipsRect(120, 4575, 2895, 480), look::panelBlue);
    ui.lbauftrag = addLabel(ui.Frame3, "lbauftrag", "Auftrag:", kOrderLabel);
    ui.txtauftrag = new TextBox("txtauftrag", ui.Frame3);
    ui.txtauftrag->setGeometry(kOrderField);
    // As long as the job sheet's order number.
    ui.txtauftrag->setMaxLength(20);
    ui.txtauftrag->setToolTip("Auftragsnummer: steht auf dem Auftragszettel und bei jedem Eintrag im Auftragsbuch");
}

void Eingang::buildReadingDoubt()
{
    // Under the order row, in the room the laid-out window leaves there:
    // the line, and its button below it.
    ui.lbmesszweifel
        = hidden(addLabel(this, "lbmesszweifel", QString(), twipsRect(120, 5175, 2895, 1245), LabelLines::Wrapped));
    ui.lbmesszweifel->setFont(look::boldFont(ui.lbmesszweifel, ui.lbmesszweifel->font().pointSizeF()));
    ui.lbmesszweifel->setAutoFillBackground(true);
    ui.lbmesszweifel->setContentsMargins(4, 2, 4, 2);
    QPalette p = ui.lbmesszweifel->palette();
    p.setColor(QPalette::Window, look::lightYellow);
    p.setColor(QPalette::WindowText, Qt::black);
    ui.lbmesszweifel->setPalette(p);
    ui.uebernehmen
        = hidden(addButton(this, "uebernehmen", readingtexts::kConfirm, twipsRect(120, 6510, 1980, 570), look::white));
    ui.uebernehmen->setToolTip(readingtexts::kConfirmTip);
}

bool Eingang::guard(const TextBox *field, const QString &message)
{
    if (calc::atMostZero(calc::ParseReal(text(field), separators()))) {
        notice(message);
        return false;
    }
    return true;
}

bool Eingang::masterDataGuards()
{
    return guard(ui.txtmat, messages::kNoMaterial) && guard(ui.txtmas, messages::kNoMachine)
        && guard(ui.txtrolle, messages::kNoRoll);
}

void Eingang::notice(const QString &message)
{
    Hinweis::show(m_forms, message);
}

void Eingang::txtdzChanged()
{
    const std::optional<std::string> reading = calc::MeasuredValueForRadius(
        text(ui.txtradius), text(ui.txtmat), text(ui.txtbruecke), text(ui.txtabzug), separators());
    writeReading(reading);
    // The reading is the infeed's prediction: it belongs to that infeed's
    // machine and roll as much as to the radius, the tube and the bridge.
    if (reading)
        resultsComputed({ui.txtmw}, {ui.txtradius, ui.txtmat, ui.txtbruecke, ui.txtabzug, ui.txtmas, ui.txtrolle});
    ui.txtar->setText(ui.txtradius->text());
    // The desired radius again, no radius reached.
    m_outdated.forget(ui.txtar);
    m_radiusTyped = false;
    ui.LBMW->show();
    ui.txtmw->show();
    ui.LBAR->show();
    ui.txtar->show();
}

void Eingang::neu()
{
    ui.lbmat->hide();
    ui.txtmat->clear();
    ui.lbmas->hide();
    ui.txtmas->clear();
    ui.lbrolle->hide();
    ui.txtrolle->clear();
    ui.lbradius->hide();
    ui.txtradius->clear();
    ui.lbbruecke->hide();
    ui.txtbruecke->clear();
    ui.lbabzug->hide();
    ui.txtabzug->clear();
    ui.lbdz->hide();
    ui.lbs->hide();
    ui.txtdz->clear(); // raises the change of the direct infeed, undone below
    ui.txts->clear();
    ui.LBAR->hide();
    ui.LBMW->hide();
    ui.txtar->hide();
    ui.txtar->clear();
    ui.txtmw->hide();
    ui.txtmw->clear();
    ui.lbkwg->hide();
    ui.lbkwl->hide();
    ui.KWG->hide();
    ui.KWG->clear();
    ui.kwl->hide();
    ui.kwl->clear();
    ui.lbrl->hide();
    ui.rl->clear();
    ui.lbzuko->hide();
    ui.txtzuko->clear();
    ui.txtauftrag->clear();
    ++m_readingNumber;
    m_outdated.forgetAll();
    m_radiusTyped = false;
    withdrawDoubt();
    m_forms.unload(Window::FRMWENDEL);
}

void Eingang::resultsComputed(const QList<TextBox *> &results, const QList<TextBox *> &inputs)
{
    m_outdated.computed(results, inputs);
}

QString Eingang::inputName(const TextBox *input) const
{
    const std::pair<const TextBox *, const char *> names[] = {
        {ui.txtmat, "Material"},          {ui.txtmas, "Abstand Wellen"},
        {ui.txtrolle, "Radius Walzen"},   {ui.txtbruecke, "Breite Messbrücke"},
        {ui.txtabzug, "Abzug Brücke"},    {ui.txtradius, "Biegeradius"},
        {ui.txtdz, "Direkte Zustellung"}, {ui.txtar, "aktueller Radius"},
        {ui.txtmw, "Messwert"},
    };
    for (const auto &[field, name] : names)
        if (field == input)
            return QString::fromUtf8(name);
    return input->objectName();
}

QStringList Eingang::changedInputNames(const TextBox *field) const
{
    QStringList names;
    for (const TextBox *input : m_outdated.changedInputs(field))
        names << inputName(input);
    return names;
}

QString Eingang::outdatedNote(const TextBox *field) const
{
    const QStringList names = changedInputNames(field);
    return names.isEmpty() ? QString() : QStringLiteral("veraltet: %1 geändert").arg(names.join(QStringLiteral(", ")));
}

void Eingang::showOutdated()
{
    QStringList changed;
    for (TextBox *result : {ui.txts, ui.txtdz, ui.txtmw, ui.txtar, ui.txtzuko, ui.KWG, ui.kwl, ui.rl}) {
        const bool outdated = m_outdated.isOutdated(result);
        QFont font = result->font();
        if (font.strikeOut() != outdated) {
            font.setStrikeOut(outdated);
            result->setFont(font);
        }
        const QStringList names = changedInputNames(result);
        result->setToolTip(
            outdated ? QStringLiteral("Veraltet: %1 seit der Berechnung geändert").arg(names.join(QStringLiteral(", ")))
                     : QString());
        for (const QString &name : names)
            if (!changed.contains(name))
                changed << name;
    }
    ui.lbveraltet->setVisible(!changed.isEmpty());
    ui.lbveraltet->setText(changed.isEmpty()
                               ? QString()
                               : QStringLiteral("Durchgestrichene Ergebnisse sind veraltet (%1 geändert): "
                                                "bitte neu berechnen.")
                                     .arg(changed.join(QStringLiteral(", "))));
}

void Eingang::ende()
{
    const QList<Window> windows{Window::frmm,     Window::frmmas,       Window::frmrol,    Window::frmwkz,
                                Window::frmwst,   Window::frmradius,    Window::FRMWENDEL, Window::hinweis,
                                Window::frmdruck, Window::Auftragsbuch, Window::frmrueck};
    // A window with something to tell first keeps the program running, and
    // says so; the next "Ende" ends. Every window is asked before any is
    // unloaded: an open master-data dialog saves what is pending.
    const bool windowsMayEnd = m_forms.queryEnd(windows);
    // A failed save keeps the program open at the first "Ende" after it,
    // wherever it was told before: the operator may have closed its notice
    // unread. Told here, it lets the next "Ende" end; this window's own
    // question waits for that one.
    if (!m_failedSaves.isEmpty()) {
        m_failedSaves.removeDuplicates();
        notice(m_failedSaves.join(QLatin1Char('\n')) + QLatin1Char('\n') + messages::kSecondEndeEndsWithoutSaving);
        m_failedSaves.clear();
        return;
    }
    // This window is asked last, for what the program as a whole has to tell,
    // once every other window lets the program end.
    if (!windowsMayEnd || !m_forms.queryEnd({Window::Eingang}))
        return;
    for (const Window window : windows)
        m_forms.unload(window);
    m_forms.unload(Window::Eingang);
}

void Eingang::saveFailed(const QString &problem)
{
    m_failedSaves << problem;
}

void Eingang::closeEvent(QCloseEvent *event)
{
    // A close request from the window manager ends the program as "Ende" does,
    // so that no dialog stays behind without its main window.
    event->ignore();
    ende();
}

} // namespace kalmero
