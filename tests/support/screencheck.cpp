/*
 * Checks a shown window for layout problems and returns one readable message per problem. collect
 * gathers the visible leaf controls, and checkText or checkView measures each against the room its
 * text, entries or columns need. layoutProblems then checks that each control lies inside its
 * containers and that no two controls overlap. It also checks that buttons without words have
 * tooltips and that group titles fit. saveScreenshot writes a PNG of the window only when
 * KVARTON_SCREENSHOTS names a directory.
 */
#include "screencheck.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QComboBox>
#include <QRegularExpression>
#include <QDir>
#include <QGraphicsView>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QStyleOption>
#include <QTabBar>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>

namespace testing_support {

namespace {

// A widget the person reads or uses as one thing; its insides are its own business.
bool isControl(const QWidget* w) {
    // Widgets of any other type count as containers, which collect walks into instead of checking.
    return qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QAbstractItemView*>(w) ||
           qobject_cast<const QTabBar*>(w) || qobject_cast<const QTextEdit*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QCalendarWidget*>(w) ||
           qobject_cast<const QSlider*>(w) || qobject_cast<const QProgressBar*>(w) ||
           qobject_cast<const QGraphicsView*>(w);
}

QString nameOf(const QWidget* w, const QWidget* window) {
    QStringList parts;
    // The loop gathers the object names from the control up to the window itself, which is
    // excluded. It skips unnamed widgets and Qt's internal "qt_" names, so the result reads like
    // "buttons/ok".
    for (const QWidget* p = w; p && p != window; p = p->parentWidget())
        if (!p->objectName().isEmpty() && !p->objectName().startsWith(QLatin1String("qt_")))
            parts.prepend(p->objectName());
    QString text;
    if (auto* l = qobject_cast<const QLabel*>(w))
        text = l->text();
    else if (auto* b = qobject_cast<const QAbstractButton*>(w))
        text = b->text();
    // When no widget on the way has a name, the class name stands in. A label's or button's text
    // is appended, cut to 40 characters, as in QPushButton "Save".
    const QString name = parts.isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : parts.join(u'/');
    return text.isEmpty() ? name : name + QStringLiteral(" \"") + text.left(40) + u'"';
}

void collect(QWidget* parent, const QWidget* window, QList<QWidget*>& out) {
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        // Child windows, widgets hidden in this window and zero-size widgets are skipped together
        // with everything inside them.
        if (!w || w->isWindow() || !w->isVisibleTo(const_cast<QWidget*>(window)) || w->size().isEmpty())
            continue;
        // Recursion stops at a control, so the inner widgets of a combo box or a view are never
        // checked on their own.
        if (isControl(w))
            out << w;
        else
            collect(w, window, out);
    }
}

QRect inWindow(const QWidget* w, const QWidget* window) {
    // mapTo gives the top-left corner in window coordinates, so rectangles of widgets with
    // different parents can be compared.
    return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
}

QString need(const QString& what, int needed, int has) {
    // need("width", 120, 95) gives "width needs 120 px, has 95".
    return QStringLiteral("%1 needs %2 px, has %3").arg(what).arg(needed).arg(has);
}

// A push button's width for its text and icon, as the style measures it, without the
// minimum width some styles give every button.
int pushButtonWidth(const QPushButton* b) {
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    opt.icon = b->icon();
    opt.iconSize = b->iconSize();
    // This flag makes the style's default-indicator width count below.
    if (b->autoDefault())
        opt.features |= QStyleOptionButton::AutoDefaultButton;
    const QFontMetrics fm = b->fontMetrics();
    // TextShowMnemonic leaves the "&" of a shortcut out of the measured width.
    int w = fm.size(Qt::TextShowMnemonic, b->text()).width();
    if (!b->icon().isNull())
        w += b->iconSize().width() + 4;
    // The style's own margins and frame, as the button's size hint adds them.
    const int bm = b->style()->pixelMetric(QStyle::PM_ButtonMargin, &opt, b);
    const int fw = b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, b) * 2;
    // Text of 60 px with a button margin of 12 and a frame of 2 per side gives 76, before any
    // default indicator.
    int total = w + bm + fw;
    if (opt.features & QStyleOptionButton::AutoDefaultButton)
        total += b->style()->pixelMetric(QStyle::PM_ButtonDefaultIndicator, &opt, b) * 2;
    return total;
}

int comboWidth(const QComboBox* cb, const QString& text) {
    QStyleOptionComboBox opt;
    opt.initFrom(cb);
    opt.editable = cb->isEditable();
    opt.frame = cb->hasFrame();
    opt.currentText = text;
    const QFontMetrics fm = cb->fontMetrics();
    // The style adds the frame and the drop-down arrow around the text's advance, so each entry is
    // measured as the closed combo box would show it.
    return cb->style()
        ->sizeFromContents(QStyle::CT_ComboBox, &opt, QSize(fm.horizontalAdvance(text), fm.height()), cb)
        .width();
}

int lineEditWidth(const QLineEdit* le, const QString& text) {
    const QMargins tm = le->textMargins();
    const QMargins cm = le->contentsMargins();
    // The frame counts only when it is drawn.
    const int frame =
        le->hasFrame() ? le->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, le) * 2 : 0;
    // QLineEdit keeps 2 px on either side of its text and draws the cursor after it.
    return le->fontMetrics().horizontalAdvance(text) + 4 + 2 + tm.left() + tm.right() + cm.left() + cm.right() +
           frame;
}

void checkText(QWidget* w, const QString& name, QStringList& out) {
    if (auto* l = qobject_cast<QLabel*>(w)) {
        if (l->text().isEmpty())
            return;
        if (l->wordWrap()) {
            // A wrapped label is checked in height, at its current width.
            if (const int h = l->heightForWidth(l->width()); h > l->height())
                out << name + QStringLiteral(": wrapped text ") + need(QStringLiteral("height"), h, l->height());
        } else if (const QSize sh = l->sizeHint(); sh.width() > l->width()) {
            out << name + QStringLiteral(": ") + need(QStringLiteral("width"), sh.width(), l->width());
        }
    } else if (auto* b = qobject_cast<QPushButton*>(w)) {
        if (const int n = pushButtonWidth(b); n > b->width())
            out << name + QStringLiteral(": ") + need(QStringLiteral("width"), n, b->width());
    } else if (auto* tb = qobject_cast<QToolButton*>(w)) {
        // Icon-only or textless tool buttons are not measured.
        if (tb->toolButtonStyle() == Qt::ToolButtonIconOnly || tb->text().isEmpty())
            return;
        const int frame = tb->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, tb) * 2;
        if (const int n = tb->fontMetrics().size(Qt::TextShowMnemonic, tb->text()).width() + frame + 4;
            n > tb->width())
            out << name + QStringLiteral(": ") + need(QStringLiteral("width"), n, tb->width());
    } else if (auto* other = qobject_cast<QAbstractButton*>(w)) {
        if (other->text().isEmpty())
            return;
        if (const int n = other->sizeHint().width(); n > other->width())
            out << name + QStringLiteral(": ") + need(QStringLiteral("width"), n, other->width());
    } else if (auto* le = qobject_cast<QLineEdit*>(w)) {
        const QString shown = le->echoMode() == QLineEdit::Normal ? le->text() : le->displayText();
        // The masked displayText is measured in password modes, since that is what is drawn. An
        // empty field is never reported.
        if (const int n = lineEditWidth(le, shown); !shown.isEmpty() && n > le->width())
            out << name + QStringLiteral(": text \"") + shown + QStringLiteral("\" ") +
                       need(QStringLiteral("width"), n, le->width());
    } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
        // Every entry is measured, not only the current one, because any of them may be chosen.
        for (int i = 0; i < cb->count(); ++i)
            if (const int n = comboWidth(cb, cb->itemText(i)); n > cb->width())
                out << name + QStringLiteral(": entry \"") + cb->itemText(i) + QStringLiteral("\" ") +
                           need(QStringLiteral("width"), n, cb->width());
    } else if (auto* sb = qobject_cast<QAbstractSpinBox*>(w)) {
        // The text sits in the spin box's own line edit, between its frame and its buttons.
        const QLineEdit* edit = sb->findChild<QLineEdit*>();
        // The width is compared with the inner edit's width, not the spin box's. With no inner
        // edit, nothing is reported.
        if (const int n = edit ? lineEditWidth(edit, sb->text()) : 0; edit && n > edit->width())
            out << name + QStringLiteral(": text \"") + sb->text() + QStringLiteral("\" ") +
                       need(QStringLiteral("width"), n, edit->width());
    } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
        // Only the last tab is checked. tabRect's right edge is inclusive, so right >= width means
        // the tab passes the bar's edge.
        if (tabs->count() && tabs->tabRect(tabs->count() - 1).right() >= tabs->width())
            out << name + QStringLiteral(": the last tab lies beyond the edge");
    }
}

QStyleOptionViewItem itemOption(QAbstractItemView* view) {
    QStyleOptionViewItem opt;
    opt.initFrom(view->viewport());
    opt.font = view->font();
    opt.fontMetrics = QFontMetrics(opt.font);
    opt.state |= QStyle::State_Enabled;
    // The option stands in for what the view gives its delegate; the decoration is 16×16 when the
    // view has no valid icon size.
    opt.decorationSize = view->iconSize().isValid() ? view->iconSize() : QSize(16, 16);
    opt.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    opt.decorationAlignment = Qt::AlignCenter;
    opt.decorationPosition = QStyleOptionViewItem::Left;
    opt.showDecorationSelected = true;
    return opt;
}

void checkView(QAbstractItemView* view, const QString& name, QStringList& out) {
    QAbstractItemModel* model = view->model();
    if (!model)
        return;
    // Trees and tables with a visible horizontal header take the column checks. Any other view, or
    // one whose header is hidden, is checked row by row in column 0.
    QHeaderView* header = nullptr;
    auto* tree = qobject_cast<QTreeView*>(view);
    if (tree)
        header = tree->isHeaderHidden() ? nullptr : tree->header();
    else if (auto* table = qobject_cast<QTableView*>(view))
        header = table->horizontalHeader()->isHidden() ? nullptr : table->horizontalHeader();

    const QStyleOptionViewItem opt = itemOption(view);
    if (!header) {
        // A plain list: every entry within the visible width.
        const int width = view->viewport()->width();
        for (int r = 0; r < model->rowCount(); ++r) {
            const QModelIndex idx = model->index(r, 0);
            if (const int n = view->itemDelegateForIndex(idx)->sizeHint(opt, idx).width(); n > width)
                out << name + QStringLiteral(": entry \"") + idx.data().toString() + QStringLiteral("\" ") +
                           need(QStringLiteral("width"), n, width);
        }
        return;
    }

    // A long register brings the vertical scroll bar; the columns must fit beside it.
    int viewportWidth = view->viewport()->width();
    if (view->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff && !view->verticalScrollBar()->isVisible())
        viewportWidth -= view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
    const QFontMetrics hfm(header->font());
    const int headerMargin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (int c = 0; c < model->columnCount(); ++c) {
        if (header->isSectionHidden(c))
            continue;
        const int width = header->sectionSize(c);
        const QString caption = model->headerData(c, Qt::Horizontal).toString();
        const QString column = name + QStringLiteral(" column \"") + caption + u'"';
        const int left = header->sectionPosition(c);
        // A last column that stretches gives way to the scroll bar by itself.
        const bool stretched = header->stretchLastSection() && c == header->logicalIndex(header->count() - 1);
        if (left + width > viewportWidth && !stretched)
            out << column + QStringLiteral(": lies beyond the list's right edge (") + QString::number(left + width) +
                       QStringLiteral(" > ") + QString::number(viewportWidth) + u')';
        // The caption needs its advance plus the header margin on both sides.
        if (const int n = hfm.horizontalAdvance(caption) + 2 * headerMargin; n > width)
            out << column + QStringLiteral(": caption ") + need(QStringLiteral("width"), n, width);
        // Only one indentation level is added, for the first column of a tree that decorates its
        // root.
        const int indent = (tree && c == 0 && tree->rootIsDecorated()) ? tree->indentation() : 0;
        int widest = 0;
        QString widestText;
        for (int r = 0; r < model->rowCount(); ++r) {
            const QModelIndex idx = model->index(r, c);
            const int n = view->itemDelegateForIndex(idx)->sizeHint(opt, idx).width() + indent;
            if (n > widest) {
                widest = n;
                widestText = idx.data().toString();
            }
        }
        if (caption == QLatin1String("Br.")) {
            // A running number of a long register.
            const int n = opt.fontMetrics.horizontalAdvance(QStringLiteral("99999.")) +
                          2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
            if (n > widest) {
                widest = n;
                widestText = QStringLiteral("99999.");
            }
        }
        // Only the widest entry is reported for each column.
        if (widest > width)
            out << column + QStringLiteral(": \"") + widestText + QStringLiteral("\" ") +
                       need(QStringLiteral("width"), widest, width);
    }
}

} // namespace

QStringList layoutProblems(QWidget* window) {
    QStringList out;
    QList<QWidget*> controls;
    collect(window, window, controls);
    for (QWidget* w : controls) {
        const QString name = nameOf(w, window);
        if (auto* view = qobject_cast<QAbstractItemView*>(w))
            checkView(view, name, out);
        else
            checkText(w, name, out);
        // Within every container up to the window.
        const QRect r = inWindow(w, window);
        // The loop climbs through every ancestor up to and including the window, and stops at the
        // first container the control runs over.
        for (QWidget* p = w->parentWidget(); p && p != window->parentWidget(); p = p->parentWidget()) {
            if (!inWindow(p, window).contains(r)) {
                out << name + QStringLiteral(": runs over the edge of ") + nameOf(p, window);
                break;
            }
        }
    }
    // Every pair of controls is compared once. Controls nested in other controls are not
    // collected, so a view's own scroll bars never count as overlapping it.
    for (int i = 0; i < controls.size(); ++i)
        for (int j = i + 1; j < controls.size(); ++j)
            if (inWindow(controls[i], window).intersects(inWindow(controls[j], window)))
                out << nameOf(controls[i], window) + QStringLiteral(" and ") + nameOf(controls[j], window) +
                           QStringLiteral(" cover each other");
    // A button without a word of its own ("…", "?", an icon) says what it does in its tooltip.
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        // Any letter or digit counts as a caption, so "…", "?" or empty text needs a tooltip.
        // findChildren also finds buttons inside controls that collect did not walk into.
        if (!b->isVisibleTo(window) || b->text().contains(QRegularExpression(QStringLiteral("[\\p{L}\\p{N}]"))))
            continue;
        if (b->toolTip().trimmed().isEmpty())
            out << nameOf(b, window) + QStringLiteral(": \"") + b->text() +
                       QStringLiteral("\" has no caption and no tooltip");
    }
    // Group captions read whole.
    for (QGroupBox* g : window->findChildren<QGroupBox*>()) {
        if (!g->isVisibleTo(window) || g->title().isEmpty())
            continue;
        // 16 px are reserved beyond the title text.
        const int n = g->fontMetrics().horizontalAdvance(g->title()) + 16;
        if (n > g->width())
            out << nameOf(g, window) + QStringLiteral(": title ") + need(QStringLiteral("width"), n, g->width());
    }
    return out;
}

void saveScreenshot(QWidget* window, const QString& name) {
    const QString dir = qEnvironmentVariable("KVARTON_SCREENSHOTS");
    if (dir.isEmpty())
        return;
    // The directory is created if it does not exist, and the screenshot is named after name with
    // ".png" added.
    QDir().mkpath(dir);
    window->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

} // namespace testing_support
