/*
 * Decides whether a start shows the welcome window, builds it, and stores the user's choice on OK.
 * The choice is one number in the user's settings: ShowWelcomeIfWanted reads it through
 * ShouldShowWelcome, and accept writes it from the check box. Closing the window in another way
 * does not pass through accept and leaves the number as it was. The web links are opened by their
 * labels, while the documentation link comes back to the dialog as a signal.
 */
#include "app/welcome/WelcomeDlg.h"

#include "app/startup/CommandSwitches.h"
#include "foundation/ShellServices.h"
#include "gui/common/HelpFiles.h"
#include "gui/common/ModalDialogs.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// QSettings cannot be copied; returning the unnamed object works because C++17 constructs it
// directly in the caller's place.
QSettings UserSettings() { return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Orvexa"), QStringLiteral("Tevrin")); }

// The label starts without a parent; the layout gives it to the dialog, which then deletes it.
// With openLinks false a click emits linkActivated instead of opening the address.
QLabel *AddLabel(QBoxLayout *layout, const char *name, const QString &text, bool openLinks = true)
{
    auto *label = new QLabel(text);
    label->setObjectName(QString::fromLatin1(name));
    label->setOpenExternalLinks(openLinks);
    layout->addWidget(label);
    return label;
}

}  // namespace

uint32_t ReadWelcomeFlag() { return UserSettings().value(QStringLiteral("Welcome"), 0u).toUInt(); }

void WriteWelcomeFlag(uint32_t value)
{
    // The destructor at the end of the function writes the change out.
    QSettings settings = UserSettings();
    settings.setValue(QStringLiteral("Welcome"), value);
}

// The upper four bits do not count: 0 and 0x10000000 both show the window, 1 hides it.
bool ShouldShowWelcome() { return (ReadWelcomeFlag() & 0x0FFFFFFFu) == 0; }

QString WelcomeDlg::DocumentationIndex() { return GUI::HelpFile(QStringLiteral("documentation/index.html")); }

void WelcomeDlg::OpenDocumentation()
{
    // A file address needs the full path; a relative one is completed from the current folder.
    const QString page = QFileInfo(DocumentationIndex()).absoluteFilePath();
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(page)))
        General::Shell().SetStatusMessage(tr("No program opens the documentation: open %1").arg(page), 2);
}

void ShowWelcomeIfWanted(QWidget *window)
{
    // Nobody is there to close it in an unattended run.
    if (CommandSwitches::s_bBenchmark || CommandSwitches::s_bUnattended || !ShouldShowWelcome())
        return;
    WelcomeDlg dialog(window);
    GUI::Modals().Run(dialog);
}

WelcomeDlg::WelcomeDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("WelcomeClass"));
    setWindowTitle(tr("Welcome"));
    // Laid out rather than placed: the texts keep their room in whatever font the system gives.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 12);
    QLabel *title = AddLabel(layout, "label", tr("Welcome to Orvexa Tevrin 1.0!"));
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    title->setAlignment(Qt::AlignCenter);
    layout->addSpacing(8);
    AddLabel(layout, "label_2",
             tr("For free instructional videos please go "
                "<a href=\"https://www.orvexa.example/tevrin/videos\">here</a>."));
    // In this address "help" stands where a host name belongs, so the label must not open it
    // itself. The false sends the click to on_anchor_clicked, which uses the path from
    // DocumentationIndex instead.
    QLabel *local = AddLabel(layout, "label_3",
                             tr("For a short \"Getting Started\" tutorial and other help docs please go "
                                "<a href=\"file://help/documentation/index.html\">here</a>."),
                             false);
    // The sentence runs on in the next label, so the two texts have to be changed and translated
    // together.
    AddLabel(layout, "label_4", tr("If you experience any display problems, please make sure your graphics"));
    AddLabel(layout, "label_5",
             tr("drivers are up-to-date and your machine meets Tevrin's "
                "<a href=\"https://www.orvexa.example/tevrin/requirements\">system requirements</a>."));
    layout->addSpacing(8);
    m_pCheckBox = new QCheckBox(tr("Do not display this window again"), this);
    m_pCheckBox->setObjectName(QStringLiteral("checkBox"));
    layout->addWidget(m_pCheckBox);
    auto *box = new QHBoxLayout;
    box->setObjectName(QStringLiteral("hboxLayout"));
    auto *ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    box->addStretch();
    box->addWidget(ok);
    box->addStretch();
    layout->addLayout(box);

    connect(local, &QLabel::linkActivated, this, &WelcomeDlg::on_anchor_clicked);
    connect(ok, &QPushButton::clicked, this, &WelcomeDlg::accept);
}

// The link's text can be ignored because a single label is connected to this slot.
void WelcomeDlg::on_anchor_clicked(const QString &) { OpenDocumentation(); }

void WelcomeDlg::accept()
{
    // Replaces the whole number, upper four bits included. It is done before the base class closes
    // the dialog and ends its run.
    WriteWelcomeFlag(m_pCheckBox->isChecked() ? 1u : 0u);
    QDialog::accept();
}
