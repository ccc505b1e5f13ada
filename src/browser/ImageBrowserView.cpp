// The image browser's viewer side: showing an image and its info line, the zoom, rotation,
// exposure and channel controls, keys and Alt-drags, and handing the image on.

#include "browser/BrowserText.h"
#include "browser/BusyCursor.h"
#include "browser/ComboBoxModify.h"
#include "browser/ImageBrowser.h"
#include "browser/thumbnails/ThumbnailItem.h"
#include "browser/thumbnails/ThumbnailList.h"
#include "browser/viewer/ImageArea.h"
#include "browser/viewer/ImageWidget.h"
#include "foundation/Diagnostics.h"
#include "foundation/ShellServices.h"
#include "interaction/Interface.h"
#include "mesh/object/Object.h"
#include "mesh/surface/Material.h"
#include "scene/Scene.h"
#include "scene/camera/Camera.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolButton>


// Only the box's text changes and its current index stays, so Ctrl with plus or minus steps from
// the entry chosen last, not from the zoom shown here.
void ImageBrowser::ShowZoom() { m_pZoomBox->setEditText(Browser::ZoomText(m_pImageWidget->GetZoom())); }

void ImageBrowser::ShowImage(const QString &fileName)
{
    const QString path = FilePath(fileName);
    QString error;
    if (!m_pImageWidget->Load(path, &error)) {
        // The picture shown before stays, and so does its line: the person learns why this
        // one is not shown instead of reading another's size under its name.
        Log("%s\n", qPrintable(error));
        General::Shell().ShowMessage(General::ShellServices::kWarning, QString::fromLatin1(General::ProgramTitle()),
                                     error);
        return;
    }
    // Set only after a successful load, so the path keeps naming the picture on display when a
    // later one fails.
    m_sShownPath = path;
    m_pImageWidget->repaint();
    ShowZoom();
    const qint64 size = QFileInfo(path).size();
    const double zoom = m_pImageWidget->GetZoom();
    // The pixmap is at the zoomed size, so the info line divides by the zoom to get back to the
    // image's own: 960 pixels wide at zoom 0.5 reads 1920. The int() cuts off fractions.
    const QPixmap &pixmap = m_pImageWidget->GetPixmap();
    m_pFileName->setText(fileName);
    m_pParameters->setText(QStringLiteral("%1x%2\t%3bit\t%4")
                               .arg(int(pixmap.width() / zoom))
                               .arg(int(pixmap.height() / zoom))
                               .arg(m_pImageWidget->GetBitDepth())
                               .arg(Browser::SizeText(size)));
    // In this mode each newly shown picture becomes the stamp or stencil at once, following the
    // checked button; if both were checked, the stamp would win. The slots take the path from
    // CurrentImagePath(), not from fileName.
    if (m_iToggleMode == 1) {
        if (m_pStamp->isChecked())
            slotSetStamp(true);
        else if (m_pStencil->isChecked())
            slotSetStencil(true);
    }
}

void ImageBrowser::slotSetStamp(bool)
{
    const QString path = CurrentImagePath();
    if (!path.isEmpty() && Interface::Get())
        Interface::Get()->SetStamp(path);
}

void ImageBrowser::slotSetStencil(bool)
{
    const QString path = CurrentImagePath();
    if (!path.isEmpty() && Interface::Get())
        Interface::Get()->SetStencil(path);
}

// Needs a current image, a current scene and an active camera; when one is missing, nothing
// changes.
void ImageBrowser::slotSetPlane(bool)
{
    const QString path = CurrentImagePath();
    Scene *scene = Scene::GetCurrent();
    if (path.isEmpty() || !scene || !scene->m_pActiveCamera)
        return;
    scene->m_pActiveCamera->SetImagePlane(path);
    // An open "ImagePlane" page shows the new picture.
    InteractionHost().ShowInProperties(QStringLiteral("ImagePlane"), nullptr);
}

void ImageBrowser::slotSetTexture(bool)
{
    const QString path = CurrentImagePath();
    Interface *controller = Interface::Get();
    if (path.isEmpty() || !controller)
        return;
    // The active object is preferred; without one the scene's m_pObjects stands in. If that is
    // null too, or has no material, the slot leaves quietly.
    Object *object = controller->m_pActiveObject;
    if (!object && Scene::GetCurrent())
        object = Scene::GetCurrent()->m_pObjects;
    Surface::Material *material = object ? object->GetMaterial() : nullptr;
    if (!material)
        return;
    material->m_aDiffuseTexture.SetValue(path);
    Interface::Redraw();
}

void ImageBrowser::slotSetFlatColor(bool flat)
{
    // The widget is toggled rather than given the value, so flag and widget stay in step only when
    // this slot runs once per change of state.
    m_bFlatColor = flat;
    const BusyCursor busy;
    m_pImageWidget->ToggleFlatColor();
    // repaint() paints before it returns, while busy is still in scope; update() would only queue
    // the painting until after the slot had ended.
    m_pImageWidget->repaint();
}

void ImageBrowser::slotScaleSelect(int index)
{
    // The entry's text is the source of the value: "50%" loses its sign and becomes 0.5. Text that
    // is no number, or a zoom of zero or less, leaves the view as it is.
    QString text = m_pZoomBox->itemText(index);
    text.remove(QLatin1Char('%'));
    bool ok = false;
    const double zoom = text.trimmed().toDouble(&ok) / 100.0;
    if (!ok || zoom <= 0.0)
        return;
    // Signals are not blocked here, unlike in AltDrag, so slots connected directly to the button
    // run before SetZoom and the chosen zoom has the last word.
    m_pScaleToFit->setChecked(false);
    const BusyCursor busy;
    m_pImageWidget->SetZoom(zoom);
    m_pImageWidget->repaint();
}

void ImageBrowser::slotScaleToFit(bool fit)
{
    // The viewport's size is the room left inside the frame and scroll bars, which the area's own
    // size would include. Fitting changes the zoom, hence the text is refreshed afterwards.
    m_pImageWidget->SetFit(fit, m_pImageArea->viewport()->size());
    ShowZoom();
}

void ImageBrowser::slotRotateLeft(bool)
{
    m_pImageWidget->Rotate(-90);
    // Read back after the turn, so the box shows whatever zoom the widget has then.
    ShowZoom();
    m_pImageWidget->repaint();
}

void ImageBrowser::slotRotateRight(bool)
{
    m_pImageWidget->Rotate(90);
    ShowZoom();
    m_pImageWidget->repaint();
}

void ImageBrowser::slotRotateSelect(int index)
{
    QString text = m_pRotateBox->itemText(index);
    // "90°" becomes 90 once the degree sign is gone. toUInt() gives 0 for text it can't read, a
    // negative number included.
    text.remove(QChar(0x00B0));
    m_pImageWidget->setInitDegree(int(text.trimmed().toUInt()));
}

void ImageBrowser::slotImageViewScaled(double zoom) { m_pZoomBox->setEditText(Browser::ZoomText(zoom)); }

// Only writes the label and passes the value on through the signal; the image widget is not
// touched here. A value of 1.5 is written as " 1.50", five characters wide.
void ImageBrowser::slotExposure(double stops)
{
    m_pExposureInfo->setText(QStringLiteral("<b>%1</b> %2").arg(stops, 5, 'f', 2).arg(tr("stops")));
    emit exposure(stops);
}

// Overload for float channels: each is written ten wide with six decimals, so 0.5 becomes "
// 0.500000".
void ImageBrowser::slotPixelInfo(int x, int y, float red, float green, float blue, float alpha)
{
    m_pPixelInfo->setText(QStringLiteral("\tPos x:%1 y:%2 Color R:<b>%3</b> G:<b>%4</b> B:<b>%5</b> A:<b>%6</b>")
                              .arg(x, 4)
                              .arg(y, 4)
                              .arg(double(red), 10, 'f', 6)
                              .arg(double(green), 10, 'f', 6)
                              .arg(double(blue), 10, 'f', 6)
                              .arg(double(alpha), 10, 'f', 6));
}

// Overload for whole-number channels, printed without decimals. Code that connects to
// slotPixelInfo by pointer must pick one of the two signatures explicitly.
void ImageBrowser::slotPixelInfo(int x, int y, int red, int green, int blue, int alpha)
{
    m_pPixelInfo->setText(QStringLiteral("\tPos x:%1 y:%2 Color R:<b>%3</b> G:<b>%4</b> B:<b>%5</b> A:<b>%6</b>")
                              .arg(x, 4)
                              .arg(y, 4)
                              .arg(red, 10)
                              .arg(green, 10)
                              .arg(blue, 10)
                              .arg(alpha, 10));
}

void ImageBrowser::slotShowPlans(bool red, bool green, bool blue) { emit showPlans(red, green, blue); }

void ImageBrowser::keyPressEvent(QKeyEvent *event)
{
    // The Ctrl combinations are handled ahead of the switch because the same keys without Ctrl
    // change the exposure there.
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    const int key = event->key();
    const int zoom = m_pZoomBox->currentIndex();
    // Plus goes to a lower index and minus to a higher one, so the list has to run from the
    // largest zoom to the smallest. At either end the key is still consumed but nothing moves.
    if (ctrl && (key == Qt::Key_Equal || (keypad && key == Qt::Key_Plus))) {
        if (zoom > 0)
            m_pZoomBox->setCurrentIndex(zoom - 1);
        return;
    }
    if (ctrl && key == Qt::Key_Minus) {
        if (zoom < m_pZoomBox->count() - 1)
            m_pZoomBox->setCurrentIndex(zoom + 1);
        return;
    }
    // The list may have no image to offer, so a null item is let through and ignored.
    const auto select = [](ThumbnailItem *item) {
        if (item)
            item->SetSelected(true);
    };
    ThumbnailItem *current = m_pThumbnailList->Current();
    switch (key) {
    case Qt::Key_Alt:
        m_bAlt = true;
        // A held key repeats its press event. Without this check the starting zoom would be read
        // again in the middle of a drag.
        if (!event->isAutoRepeat()) {
            m_pImageWidget->setCursor(Qt::PointingHandCursor);
            m_dAltZoom = m_pImageWidget->GetZoom();
        }
        return;
    // The braces give busy a scope of its own; without them the later case labels would jump past
    // its initialisation, which C++ forbids.
    case Qt::Key_Plus:
    case Qt::Key_Equal: {
        const BusyCursor busy;
        m_pImageWidget->AddExposure(1.0);
        m_pImageWidget->repaint();
        return;
    }
    case Qt::Key_Minus: {
        const BusyCursor busy;
        m_pImageWidget->AddExposure(-1.0);
        m_pImageWidget->repaint();
        return;
    }
    case Qt::Key_0: {
        const BusyCursor busy;
        m_pImageWidget->SetExposure(0.0);
        m_pImageWidget->repaint();
        return;
    }
    case Qt::Key_1:
        m_pImageWidget->ToggleRed(true);
        return;
    case Qt::Key_2:
        m_pImageWidget->ToggleGreen(true);
        return;
    case Qt::Key_3:
        m_pImageWidget->ToggleBlue(true);
        return;
    case Qt::Key_Space: {
        // With no current thumbnail, or none after it, the selection goes to the first image, so
        // Space goes round the list. Backspace mirrors this, falling back to the last image.
        ThumbnailItem *next = current ? m_pThumbnailList->Next(current, ThumbnailList::Images) : nullptr;
        select(next ? next : m_pThumbnailList->First(ThumbnailList::Images));
        return;
    }
    case Qt::Key_Backspace: {
        ThumbnailItem *previous = current ? m_pThumbnailList->Previous(current, ThumbnailList::Images) : nullptr;
        select(previous ? previous : m_pThumbnailList->Last(ThumbnailList::Images));
        return;
    }
    default:
        QWidget::keyPressEvent(event);
    }
}

void ImageBrowser::keyReleaseEvent(QKeyEvent *event)
{
    // Ignored first, so the release also travels on to the parent widget. Repeated releases from a
    // held Alt are skipped below, or m_bAlt would drop while the key is still down.
    event->ignore();
    if (event->key() == Qt::Key_Alt && !event->isAutoRepeat()) {
        m_bAlt = false;
        m_pImageWidget->unsetCursor();
    }
}

// Pans with the left or middle button alone and zooms with the right one. Returns true when the
// move was used, which makes eventFilter keep it from the widget.
bool ImageBrowser::AltDrag(QMouseEvent *event)
{
    const Qt::MouseButtons buttons = event->buttons();
    // Global coordinates, because scrolling moves the widget under the pointer and would distort
    // positions relative to it.
    const QPoint global = event->globalPosition().toPoint();
    if (buttons == Qt::LeftButton || buttons == Qt::MiddleButton) {
        // Last minus current, so the picture follows the pointer: moving from x 500 to 480 gives
        // 20, and the scroll bar's value rises by 20.
        const QPoint d = m_cLastPosition - global;
        QScrollBar *h = m_pImageArea->horizontalScrollBar();
        QScrollBar *v = m_pImageArea->verticalScrollBar();
        h->setValue(h->value() + d.x());
        v->setValue(v->value() + d.y());
        m_cLastPosition = global;
        return true;
    }
    // Leaves when none of the three buttons is held. Left and middle together pass this test and
    // zoom like the right button.
    if (!(buttons & Qt::RightButton) && !(buttons & (Qt::LeftButton | Qt::MiddleButton)))
        return false;
    {
        // Unticking the button would signal its change; that is blocked, and the widget is told
        // directly through LeaveFit(). The block ends with this scope.
        const QSignalBlocker quiet(m_pScaleToFit);
        m_pScaleToFit->setChecked(false);
        m_pImageWidget->LeaveFit();
    }
    const double step = Browser::AltZoomStep(m_dAltZoom);
    const QPoint d = global - m_cLastPosition;
    // Down-right zooms in and up-left zooms out, one step per event however long the move. Any
    // other direction returns without moving m_cLastPosition, so short moves add up: 3 to the
    // right, then 2 down, counts as (3, 2). Zooming out stops once m_dAltZoom is 0.02 or less.
    if (d.x() > 0 && d.y() > 0)
        m_dAltZoom += step;
    else if (d.x() < 0 && d.y() < 0 && m_dAltZoom > 0.02)
        m_dAltZoom -= step;
    else
        return true;
    m_cLastPosition = global;
    m_pImageWidget->SetZoom(m_dAltZoom);
    m_pImageArea->viewport()->update();
    return true;
}

bool ImageBrowser::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_pImageWidget) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            // Recorded on every press, with or without Alt, so the first move of a drag has a
            // point to measure from. The press itself still reaches the widget.
            m_cLastPosition = m_cPressPosition = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
            break;
        case QEvent::MouseButtonRelease:
            m_pImageArea->update();
            break;
        case QEvent::MouseMove:
            // Returning true swallows the move. Without Alt, or with no button held, it goes on to
            // the widget as usual.
            if (m_bAlt && AltDrag(static_cast<QMouseEvent *>(event)))
                return true;
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
