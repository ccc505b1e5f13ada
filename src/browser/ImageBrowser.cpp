/*
 * Builds the image browser and wires it: a top bar of info labels and tools, and a splitter with
 * the thumbnail list beside the image viewer. The constructor starts the scanner, creates the
 * widgets, loads the bookmarks and sets the starting state. After that the scanner reports folders
 * and pictures by signal, the buttons and boxes call slots, and the viewer reports its zoom and
 * pixel values back. SetToggleMode decides whether the stamp and stencil buttons act on a click or
 * stay pressed.
 */
#include "browser/ImageBrowser.h"

#include "browser/BrowserText.h"
#include "browser/ComboBoxModify.h"
#include "browser/scanner/ImgDirThread.h"
#include "browser/thumbnails/ThumbnailList.h"
#include "browser/viewer/ImageArea.h"
#include "browser/viewer/ImageWidget.h"
#include "foundation/images/Pictures.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCompleter>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QSpacerItem>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Made without a parent; the layout it is added to hands it to the widget that owns the layout.
QFrame *Separator(const char *name)
{
    auto *line = new QFrame;
    line->setObjectName(QLatin1String(name));
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setLineWidth(1);
    return line;
}

QLabel *InfoLabel(const char *name)
{
    auto *label = new QLabel;
    label->setObjectName(QLatin1String(name));
    label->setFrameShape(QFrame::Box);
    label->setAutoFillBackground(true);
    return label;
}

}  // namespace

// The order matters: BuildUi and BuildViewer create the widgets that the later steps use without a
// check. The scanner starts before them, but what it emits from its own thread is queued by Qt's
// automatic connections, so the slots run only once events are processed again.
ImageBrowser::ImageBrowser(bool thumbnails, QWidget *parent, int toggleMode, const QColor &itemColor)
    : QWidget(parent), m_bThumbnails(thumbnails), m_cItemColor(itemColor), m_iToggleMode(toggleMode)
{
    setObjectName(QStringLiteral("ImageBrowser"));
    m_pFillTimer = new QTimer(this);
    m_pFillTimer->setSingleShot(true);
    // With an interval of 0 the timer fires from the event loop, so FillSome never runs inside the
    // call that starts the timer.
    m_pFillTimer->setInterval(0);
    connect(m_pFillTimer, &QTimer::timeout, this, &ImageBrowser::FillSome);
    m_pSplitter = new QSplitter(Qt::Horizontal);
    RestartScanner(true);
    BuildUi();
    BuildViewer();
    m_pThumbnailList = new ThumbnailList(nullptr);
    m_pLayout = new QVBoxLayout(this);
    m_pLayout->addWidget(m_pTopFrame);
    m_pLayout->addWidget(m_pSplitter);
    m_pSplitter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The list becomes widget 0 and the image area widget 1; the stretch factors and the resize of
    // widget 1 below count on that order. The splitter also takes ownership of both.
    m_pSplitter->addWidget(m_pThumbnailList);
    m_pSplitter->addWidget(m_pImageArea);
    // The list keeps room for one column of tiles; the viewer takes what the browser gains.
    m_pThumbnailList->setMinimumWidth(m_iThumbWidth + 25 + 2 * m_pThumbnailList->frameWidth() +
                                      style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4);
    m_pSplitter->setStretchFactor(0, 0);
    m_pSplitter->setStretchFactor(1, 1);

    m_pBookmarksMenu = new QMenu(this);
    // The Add and Remove actions join this group as well, so code that counts its actions must
    // allow for these two.
    m_pBookmarkGroup = new QActionGroup(this);
    m_pBookmarkGroup->setExclusive(true);
    m_pAddBookmark =
        new QAction(General::Pictures::Icon(QStringLiteral("Icons/newdirectory.png")), tr("Add Bookmark"), this);
    m_pAddBookmark->setToolTip(m_pAddBookmark->text());
    connect(m_pAddBookmark, &QAction::triggered, this, qOverload<bool>(&ImageBrowser::slotAddBookmark));
    m_pRemoveBookmark =
        new QAction(General::Pictures::Icon(QStringLiteral("Icons/deldirectory.png")), tr("Remove Bookmark"), this);
    m_pRemoveBookmark->setToolTip(m_pRemoveBookmark->text());
    connect(m_pRemoveBookmark, &QAction::triggered, this, &ImageBrowser::slotDeleteBookmark);
    for (QAction *action : {m_pAddBookmark, m_pRemoveBookmark}) {
        m_pBookmarksMenu->addAction(action);
        m_pBookmarkGroup->addAction(action);
    }
    m_pBookmarksMenu->addSeparator();
    m_pBookmarksButton->setMenu(m_pBookmarksMenu);
    // No edit has happened yet to trigger this slot, so it is run once by hand with the box's
    // present text.
    slotBookmarksTextChanged(m_pPathBox->currentText());
    m_pRemoveBookmark->setEnabled(false);
    LoadBookmarks();
    // Two of the group's actions are Add and Remove themselves, so a count of 3 or more means that
    // LoadBookmarks added at least one.
    m_pRemoveBookmark->setEnabled(m_pBookmarkGroup->actions().size() > 2);
    if (QWidget *second = m_pSplitter->widget(1))
        second->resize(850, second->height());
    // BuildUi left the info row hidden, so this first toggle shows it and gives the top bar its
    // larger height.
    slotShowAdditionalBar();
    // Needed even for mode 0: BuildUi creates the stamp and stencil buttons without connecting
    // them.
    SetToggleMode(toggleMode);
    m_pImageArea->viewport()->setFocus();
}

// Both steps run while the child widgets still exist, since QWidget's destructor deletes those
// only afterwards.
ImageBrowser::~ImageBrowser()
{
    SaveBookmarks();
    RestartScanner(false);
}

// Stops and deletes the present scanner, if there is one, and with start set puts a new, running
// one in its place. With start false the pointer stays null, so users of m_pScanner must allow for
// that.
void ImageBrowser::RestartScanner(bool start)
{
    if (m_pScanner) {
        // The thread is told to stop before the delete, because a QThread must not be destroyed
        // while it is running.
        m_pScanner->Stop();
        delete m_pScanner;
        m_pScanner = nullptr;
    }
    if (!start)
        return;
    m_pScanner = new ImgDirThread(this);
    // The signals are connected before start, so nothing the new thread reports early is lost.
    // Added and changed pictures share one slot, while the overload that carries a string reports
    // folders.
    connect(m_pScanner, qOverload<const ImgInfo &>(&ImgDirThread::itemAdded), this, &ImageBrowser::slotGetThumbnail);
    connect(m_pScanner, &ImgDirThread::itemChanged, this, &ImageBrowser::slotGetThumbnail);
    connect(m_pScanner, qOverload<const QString &>(&ImgDirThread::itemAdded), this, &ImageBrowser::slotAddFolder);
    connect(m_pScanner, &ImgDirThread::itemDeleted, this, &ImageBrowser::slotItemDeleted);
    m_pScanner->start(QThread::InheritPriority);
}

// Used when a button is made and again when a two-state button flips, so the icon and the tip
// change together.
void ImageBrowser::SetIconAndTip(QToolButton *button, const char *icon, const QString &tip)
{
    button->setIcon(General::Pictures::Icon(QString::fromLatin1(icon)));
    button->setToolTip(tip);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
}

// Builds the top bar only: the info row above, the tool row below. The constructor places the bar
// in the browser's own layout. Widgets appear in the tool row in the order they are added here, so
// moving a block of this code moves its button on screen.
void ImageBrowser::BuildUi()
{
    m_pTopFrame = new QFrame;
    m_pTopFrame->setFrameShape(QFrame::StyledPanel);
    m_pTopFrame->setFrameShadow(QFrame::Raised);
    m_pTopLayout = new QVBoxLayout(m_pTopFrame);
    m_pTopLayout->setObjectName(QStringLiteral("m_pVboxLayout1"));
    m_pTopLayout->setSpacing(6);
    m_pTopLayout->setContentsMargins(9, 9, 9, 9);

    m_pInfoFrame = new QFrame;
    m_pInfoFrame->setObjectName(QStringLiteral("InfoFrame"));
    m_pInfoFrame->setFrameShape(QFrame::Panel);
    m_pInfoFrame->setFrameShadow(QFrame::Sunken);
    m_pInfoFrame->setLineWidth(1);
    m_pInfoFrame->setFixedHeight(20);
    auto *info = new QHBoxLayout(m_pInfoFrame);
    info->setObjectName(QStringLiteral("hboxLayoutAddon"));
    info->setSpacing(0);
    info->setContentsMargins(0, 0, 0, 0);
    m_pFileName = InfoLabel("FileName");
    m_pFileName->setAlignment(Qt::AlignCenter);
    m_pFileName->setFixedWidth(300);
    // font() gives a copy, so the change takes effect only through setFont.
    QFont bold = m_pFileName->font();
    bold.setBold(true);
    m_pFileName->setFont(bold);
    m_pParameters = InfoLabel("Param");
    m_pParameters->setAlignment(Qt::AlignCenter);
    m_pPixelInfo = InfoLabel("PixelInfo");
    m_pPixelInfo->setFixedWidth(500);
    m_pExposureInfo = InfoLabel("ExposureInfo");
    m_pExposureInfo->setFixedWidth(85);
    m_pExposureInfo->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The parameters label is the only one of the four without a fixed width, so it takes the
    // width the others leave.
    for (QLabel *label : {m_pFileName, m_pParameters, m_pPixelInfo, m_pExposureInfo})
        info->addWidget(label);
    m_pTopLayout->addWidget(m_pInfoFrame);

    m_pToolRow = new QHBoxLayout;
    m_pToolRow->setObjectName(QStringLiteral("m_pHboxLayoutGray"));
    m_pToolRow->setSpacing(6);
    m_pToolRow->setContentsMargins(0, 0, 0, 0);
    m_pTopLayout->addLayout(m_pToolRow);

    // Also appends the button to the tool row at once, which is why separators and boxes are added
    // between the calls.
    const auto button = [this](const char *name, const char *icon, const QString &tip) {
        auto *made = new QToolButton;
        made->setObjectName(QLatin1String(name));
        made->setAutoRaise(true);
        SetIconAndTip(made, icon, tip);
        m_pToolRow->addWidget(made);
        return made;
    };
    m_pHideShow = button("HideShow", "Icons/left.png", tr("Hide List of Thumbnails"));
    connect(m_pHideShow, &QToolButton::clicked, this, &ImageBrowser::slotHideThumbnailList);

    m_pPathBox = new ComboBoxModify;
    m_pPathBox->setObjectName(QStringLiteral("Bookmarks"));
    m_pPathBox->setToolTip(tr("Bookmarks"));
    // Must come before the completer is used below: a combo box has a line edit and a completer
    // only once it is editable.
    m_pPathBox->setEditable(true);
    m_pPathBox->setMinimumWidth(300);
    m_pPathBox->completer()->setCompletionMode(QCompleter::InlineCompletion);
    connect(m_pPathBox, &QComboBox::activated, this, &ImageBrowser::slotBookmarksIndexChanged);
    connect(m_pPathBox, &QComboBox::editTextChanged, this, &ImageBrowser::slotBookmarksTextChanged);
    m_pToolRow->addWidget(m_pPathBox);

    m_pOpenFolder = button("OpenDirectory", "Icons/diropen.png", tr("Open Directory"));
    connect(m_pOpenFolder, &QToolButton::clicked, this, &ImageBrowser::slotGetNewBookmark);
    m_pParent = button("ParentDirectory", "Icons/parentdir.png", tr("Parent Directory"));
    connect(m_pParent, &QToolButton::clicked, this, &ImageBrowser::slotFolderUp);
    m_pBack = button("PrevBookmark", "Icons/historyBack.png", tr("Back"));
    connect(m_pBack, &QToolButton::clicked, this, &ImageBrowser::slotHistoryBack);
    // Back and Forward start disabled, as no folder has been visited yet.
    m_pBack->setEnabled(false);
    m_pForward = button("NextBookmark", "Icons/historyForward.png", tr("Forward"));
    connect(m_pForward, &QToolButton::clicked, this, &ImageBrowser::slotHistoryForward);
    m_pForward->setEnabled(false);
    m_pReread = button("RereadFolder", "Icons/reloadThumbnails.png", tr("Reread"));
    connect(m_pReread, &QToolButton::clicked, this, qOverload<>(&ImageBrowser::slotRereadFolder));
    m_pToolRow->addWidget(Separator("vline_0"));

    m_pBookmarksButton = new QPushButton(tr("Bookmarks"));
    m_pBookmarksButton->setObjectName(QStringLiteral("BookmarksButton"));
    m_pBookmarksButton->setToolTip(tr("Bookmarks"));
    m_pBookmarksButton->setFlat(true);
    m_pBookmarksButton->setMaximumWidth(150);
    m_pToolRow->addWidget(m_pBookmarksButton);
    m_pToolRow->addWidget(Separator("vline_1"));

    // The clicks of this button and the next are connected in SetToggleMode, since the signal to
    // listen to depends on the mode.
    m_pStamp = button("SetStamp", "Icons/setStamp.png", tr("Set Stamp"));
    m_pStencil = button("SetStencil", "Icons/setStencil.png", tr("Set Stencil"));
    m_pPlane = button("SetPlane", "Icons/setPlane.png", tr("Set Image Plane"));
    connect(m_pPlane, &QToolButton::clicked, this, &ImageBrowser::slotSetPlane);
    m_pTexture = button("SetTexture", "Icons/setTexture.png", tr("Set Color Map"));
    connect(m_pTexture, &QToolButton::clicked, this, &ImageBrowser::slotSetTexture);
    m_pFlatColor = button("SetFlatColor", "Icons/setNegativePlane.png", tr("See Negative as Flat Color"));
    m_pFlatColor->setCheckable(true);
    // Listens to toggled, not clicked, so a setChecked from code reaches the slot as well.
    connect(m_pFlatColor, &QToolButton::toggled, this, &ImageBrowser::slotSetFlatColor);
    m_pRefresh = button("RefreshImage", "Icons/updateImage.png", tr("Refresh"));
    connect(m_pRefresh, &QToolButton::clicked, this, &ImageBrowser::slotRefresh);
    m_pToolRow->addWidget(Separator("vline_2"));

    m_pScaleToFit = button("ScaleToFit", "Icons/adjustsize.png", tr("Scale To Fit"));
    m_pScaleToFit->setCheckable(true);
    connect(m_pScaleToFit, &QToolButton::toggled, this, &ImageBrowser::slotScaleToFit);
    m_pZoomBox = new ComboBoxModify;
    m_pZoomBox->setObjectName(QStringLiteral("ZoomBox"));
    m_pZoomBox->setToolTip(tr("Image Zoom Ratio"));
    // The entries have the form ZoomText produces, padded to 6 characters: a zoom of 0.5 is "
    // 50.00" and 0.0833 is "  8.33".
    m_pZoomBox->addItems({QStringLiteral("500.00"), QStringLiteral("400.00"), QStringLiteral("300.00"),
                          QStringLiteral("200.00"), QStringLiteral("100.00"), QStringLiteral(" 66.70"),
                          QStringLiteral(" 50.00"), QStringLiteral(" 33.30"), QStringLiteral(" 25.00"),
                          QStringLiteral(" 16.70"), QStringLiteral(" 12.50"), QStringLiteral("  8.33")});
    m_pZoomBox->setEditable(true);
    // Index 4 is "100.00". The base class is called by name, because the setCurrentIndex of
    // ComboBoxModify would also emit activated, as if the user had chosen.
    m_pZoomBox->QComboBox::setCurrentIndex(4);
    // Typed text needs a point and one or two decimals, with at most three digits before the
    // point: "8.33" and "150.0" are accepted, "150" and "1000.0" are not. Three digits may not
    // start with 0.
    m_pZoomBox->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^\\d{1,2}\\.\\d{1,2}$|^[1-9]\\d{1,2}\\.\\d{1,2}$")), m_pZoomBox));
    connect(m_pZoomBox, &QComboBox::activated, this, &ImageBrowser::slotScaleSelect);
    m_pToolRow->addWidget(m_pZoomBox);
    m_pToolRow->addWidget(Separator("vline_4"));

    m_pRotateLeft = button("RotateLeft", "Icons/rotateLeft.png", tr("Rotate Left"));
    connect(m_pRotateLeft, &QToolButton::clicked, this, &ImageBrowser::slotRotateLeft);
    m_pRotateRight = button("RotateRight", "Icons/rotateRight.png", tr("Rotate Right"));
    connect(m_pRotateRight, &QToolButton::clicked, this, &ImageBrowser::slotRotateRight);
    m_pRotateBox = new ComboBoxModify;
    m_pRotateBox->setObjectName(QStringLiteral("RotateBox"));
    m_pRotateBox->setToolTip(tr("Image Rotate Degree"));
    // The entries are 90 degrees apart, so the index times 90 is the angle: index 2 is 180. The
    // degree sign is appended by its code, which keeps the literals plain ASCII.
    for (const char *degrees : {"  0", " 90", "180", "270"})
        m_pRotateBox->addItem(QLatin1String(degrees) + QChar(0x00B0));
    // Through the base class for the same reason as the zoom box: the starting entry is not a
    // choice to act on.
    m_pRotateBox->QComboBox::setCurrentIndex(0);
    connect(m_pRotateBox, &QComboBox::activated, this, &ImageBrowser::slotRotateSelect);
    m_pToolRow->addWidget(m_pRotateBox);
    m_pToolRow->addWidget(Separator("vline_3"));
    // The expanding spacer takes the spare width and pushes the two buttons that follow to the far
    // end of the row.
    m_pToolRow->addItem(new QSpacerItem(10, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    m_pAdditional = button("AdditionalFunctions", "Icons/plus.png", tr("Show the Additional Info About Image"));
    connect(m_pAdditional, &QToolButton::clicked, this, &ImageBrowser::slotShowAdditionalBar);
    m_pUpDown = button("UpDown", "Icons/down.png", tr("To Move Down the Info Line"));
    connect(m_pUpDown, &QToolButton::clicked, this, &ImageBrowser::slotUpDownInfoLine);
    // Hidden until the constructor's first slotShowAdditionalBar shows it.
    m_pInfoFrame->hide();
}

// The image area supplies its own image widget, and this method only connects to it. The area has
// no parent until the constructor adds it to the splitter.
void ImageBrowser::BuildViewer()
{
    m_pImageArea = new ImageArea(nullptr);
    m_pImageArea->setBackgroundRole(QPalette::Dark);
    m_pImageArea->setWidgetResizable(true);
    m_pImageWidget = m_pImageArea->GetImageWidget();
    connect(m_pImageWidget, &ImageWidget::scaled, this, &ImageBrowser::slotImageViewScaled);
    // pixelInfo exists with whole-number and with floating-point values; each overload goes to the
    // slot with the same types, so both must be named explicitly.
    connect(m_pImageWidget, qOverload<int, int, int, int, int, int>(&ImageWidget::pixelInfo), this,
            qOverload<int, int, int, int, int, int>(&ImageBrowser::slotPixelInfo));
    connect(m_pImageWidget, qOverload<int, int, float, float, float, float>(&ImageWidget::pixelInfo), this,
            qOverload<int, int, float, float, float, float>(&ImageBrowser::slotPixelInfo));
    connect(m_pImageWidget, &ImageWidget::exposure, this, &ImageBrowser::slotExposure);
    connect(m_pImageWidget, &ImageWidget::showPlans, this, &ImageBrowser::slotShowPlans);
    // From here on the image widget's events pass through this object's eventFilter before the
    // widget sees them.
    m_pImageWidget->installEventFilter(this);
}

// In mode 0 the stamp and stencil buttons are plain ones that act on each click. In any other mode
// they are checkable, and the two toggled slots keep at most one of them pressed.
void ImageBrowser::SetToggleMode(int mode)
{
    m_iToggleMode = mode;
    // Removes only the connections from these buttons to this object. Without it a second call
    // would stack connections, and one click would run a slot twice or run those of both modes.
    for (QToolButton *b : {m_pStamp, m_pStencil})
        disconnect(b, nullptr, this, nullptr);
    if (mode == 0) {
        m_pStamp->setCheckable(false);
        m_pStencil->setCheckable(false);
        connect(m_pStamp, &QToolButton::clicked, this, &ImageBrowser::slotSetStamp);
        connect(m_pStencil, &QToolButton::clicked, this, &ImageBrowser::slotSetStencil);
    } else {
        m_pStamp->setCheckable(true);
        m_pStencil->setCheckable(true);
        connect(m_pStamp, &QToolButton::toggled, this, &ImageBrowser::slotToolButtonSetStampToggled);
        connect(m_pStencil, &QToolButton::toggled, this, &ImageBrowser::slotToolButtonSetStencilToggled);
    }
}

void ImageBrowser::slotToolButtonSetStampToggled(bool on)
{
    // Letting go of the button needs no answer, so a second click can leave both buttons
    // unchecked.
    if (!on)
        return;
    // At most one of the two is checked; unchecking the other says nothing.
    const QSignalBlocker quiet(m_pStencil);
    m_pStencil->setChecked(false);
}

void ImageBrowser::slotToolButtonSetStencilToggled(bool on)
{
    if (!on)
        return;
    // Without the blocker the uncheck would emit toggled to every listener, as if the user had
    // released the stamp button.
    const QSignalBlocker quiet(m_pStamp);
    m_pStamp->setChecked(false);
}

void ImageBrowser::slotHideThumbnailList()
{
    // isVisible is also false while the browser itself is not on screen, so a call made then takes
    // the branch that shows the list.
    if (m_pThumbnailList->isVisible()) {
        // The browser keeps its keys: a hidden tile would hand them on to the next field of
        // the window. The image area takes them, as at the start.
        if (m_pThumbnailList->isAncestorOf(QApplication::focusWidget()))
            m_pImageArea->viewport()->setFocus();
        // Comes after the focus has moved, since hiding a widget that has the focus makes Qt pass
        // it on by itself.
        m_pThumbnailList->hide();
        SetIconAndTip(m_pHideShow, "Icons/right.png", tr("Show List of Thumbnails"));
    } else {
        m_pThumbnailList->show();
        SetIconAndTip(m_pHideShow, "Icons/left.png", tr("Hide List of Thumbnails"));
    }
}

void ImageBrowser::slotShowAdditionalBar()
{
    // isHidden reads the frame's own state, whatever its parents do. The constructor calls this
    // before the browser is on screen, when isVisible would be false in both states.
    if (m_pInfoFrame->isHidden()) {
        m_pInfoFrame->show();
        SetIconAndTip(m_pAdditional, "Icons/minus.png", tr("Hide the Additional Info About Image"));
        // The bar's height is fixed, so it has to change with the row: 80 with the info row, 50
        // without it.
        m_pTopFrame->setFixedHeight(80);
    } else {
        m_pInfoFrame->hide();
        SetIconAndTip(m_pAdditional, "Icons/plus.png", tr("Show the Additional Info About Image"));
        m_pTopFrame->setFixedHeight(50);
    }
}

// Moves the whole top bar, tool row included, below or above the splitter. addWidget appends at
// the end, so it is enough to take out the upper of the two and add it again. The flag has to
// match the layout's real order, or the call would re-add the lower one and move nothing.
void ImageBrowser::slotUpDownInfoLine()
{
    if (m_bInfoOnTop) {
        m_bInfoOnTop = false;
        SetIconAndTip(m_pUpDown, "Icons/up.png", tr("To Move Upward the Info Line"));
        // removeWidget takes the bar out of the layout only; it stays a child of the browser and
        // is not deleted.
        m_pLayout->removeWidget(m_pTopFrame);
        m_pLayout->addWidget(m_pTopFrame);
    } else {
        m_bInfoOnTop = true;
        SetIconAndTip(m_pUpDown, "Icons/down.png", tr("To Move Down the Info Line"));
        m_pLayout->removeWidget(m_pSplitter);
        m_pLayout->addWidget(m_pSplitter);
    }
}
