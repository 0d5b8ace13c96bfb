#ifndef FRAMELESSWINDOW_H
#define FRAMELESSWINDOW_H

// What a window manager would do for a window without system frame: move it
// by its title bar, resize it at its edges and corners with the matching
// cursor, toggle maximised on a title double click, and paint the style
// sheet's background. Every frameless window of the program uses this one
// helper.
//
// Installing it takes a few lines in the window:
//
//     frame = new framelessWindow(this, ui->wiTitle);   // child of the window
//     void W::mousePressEvent(QMouseEvent *e)       { frame->mousePress(e); }
//     void W::mouseMoveEvent(QMouseEvent *e)        { frame->mouseMove(e); }
//     void W::mouseReleaseEvent(QMouseEvent *e)     { frame->mouseRelease(e); }
//     void W::mouseDoubleClickEvent(QMouseEvent *e) { frame->mouseDoubleClick(e); }
//     void W::paintEvent(QPaintEvent *)             { framelessWindow::paintBackground(this); }
//
// and the title buttons call minimize() and toggleMaximized(). What differs
// between windows is chosen by Options; a window with a rule of its own can
// derive from the helper and override resizedGeometry() or
// titleDoubleClicked().
//
// Edge zones are numbered row + column: column 1 for x <= 9 (tested first),
// 3 for x >= width - 9, else 2; row 10 for y <= 9 (tested first), 30 for
// y >= height - 9, else 20. So 11 is the top-left corner, 22 the inside,
// 33 the bottom-right corner.

#include <QObject>
#include <QPoint>
#include <QRect>

class QEvent;
class QMouseEvent;
class QWidget;

class framelessWindow : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        // Edge zones, resize cursors and edge resizing. Off: the window only
        // moves by its title bar (about window, search popup).
        bool resizable = true;
        // A left double click on the title bar toggles maximised.
        bool doubleClickMaximises = true;
        // Edges a resize does not move come from the current geometry rather
        // than from the geometry at the press (main window on system class 7).
        bool keepUnmovedEdgesCurrent = false;
        // Every mouse move that reaches the window cancels a title drag, so
        // the title bar does not move the window (main window on class 7).
        bool mouseMoveCancelsDrag = false;
        // Trace lines of press, release, double click and corner resizing on
        // Qt's debug output.
        bool debugTrace = false;
        // Mouse tracking for the window and its title bar, so that the resize
        // cursors follow the mouse without a button held.
        bool trackMouse = true;
    };

    // The main window's choices for a system class (wekCommon::getSystemType).
    static Options mainWindowOptions(int systemType);
    // A window that only moves by its title bar.
    static Options dragOnlyOptions();

    // The helper becomes a child of `window`. `title` is the title bar; its
    // rectangle is taken in its parent's coordinates at each press.
    framelessWindow(QWidget *window, QWidget *title, const Options &options);
    framelessWindow(QWidget *window, QWidget *title);

    // Called from the window's mouse overrides.
    void mousePress(QMouseEvent *event);
    void mouseMove(QMouseEvent *event);
    void mouseRelease(QMouseEvent *event);
    void mouseDoubleClick(QMouseEvent *event);

    // Zones of a point in window coordinates.
    int CalCursorCol(QPoint pos) const;
    int CalCursorPos(QPoint pos, int col) const;
    int zoneAt(QPoint pos) const;
    void setCursorShape(int zone);
    static Qt::CursorShape cursorForZone(int zone);

    int pressZone() const { return iPressZone; }
    bool isDragging() const { return bDragging; }
    bool isResizing() const { return bResizing; }
    const Options &options() const { return opts; }

    // Paints the style sheet's background of a window (QStyle::PE_Widget).
    static void paintBackground(QWidget *window);

    // Shows a window centred over `over` at the size its layout gives it
    // once shown, within `screen` (its top-left corner first, so that its
    // title bar stays reachable). A window already shown is only moved.
    static void showCentred(QWidget *window, const QRect &over, const QRect &screen);

    // Scales the geometry of every widget below `obj`, depth first; products
    // are truncated toward zero. Children that are not widgets are skipped
    // together with everything below them.
    static void changeObjectSize(const QObject &obj, double xScale, double yScale);
    static void changeObjectSize(const QObject &obj, double scale);

    // Frameless flag, and a translucent background except where the system's
    // compositor cannot do it (class 2 UnionTech OS, class 4 Astra; class 7
    // as well when `opaqueOnClass7`).
    static void setFramelessLook(QWidget *window, int systemType, bool opaqueOnClass7);

public slots:
    void minimize();
    void toggleMaximized();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

    // The geometry a resize step asks for: the press geometry with the edges
    // of the press zone moved by (dx, dy).
    virtual QRect resizedGeometry(int zone, int dx, int dy) const;
    // A left double click on the title bar after a press outside the top and
    // left bands.
    virtual void titleDoubleClicked();

    QWidget *window() const { return wnd; }
    const QRect &geometryAtPress() const { return rectPress; }

private:
    bool insideTitleAtPress(const QPoint &pos) const;
    QPoint cursorInWindow() const;

    QWidget *wnd;
    QWidget *title;
    Options opts;

    bool bDragging = false;
    QPoint pointDragOrigin;
    int iPressZone = 0;
    bool bResizing = false;
    QRect rectPress;
    QPoint pointPress;
    QRect rectTitle;
};

#endif // FRAMELESSWINDOW_H
