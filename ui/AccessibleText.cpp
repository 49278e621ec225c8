#include "ui/AccessibleText.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace coordconv {
namespace {

class TextAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  TextAccessible(QWidget* widget, const TextSource& source)
      : QAccessibleWidget(widget, QAccessible::StaticText), source_(source) {}

  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
  }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.readOnly = true;
    s.multiLine = true;
    return s;
  }

  QString text(QAccessible::Text t) const override {
    switch (t) {
      case QAccessible::Value:
        return source_.ShownText();
      case QAccessible::Description: {
        const QString own = QAccessibleWidget::text(t);
        return own.isEmpty() ? source_.ShownTextDescription() : own;
      }
      default:
        return QAccessibleWidget::text(t);
    }
  }

  // Nothing can be selected, and there is no cursor.
  void selection(int, int* startOffset, int* endOffset) const override {
    *startOffset = 0;
    *endOffset = 0;
  }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}

  QString text(int startOffset, int endOffset) const override {
    const QString all = source_.ShownText();
    startOffset = std::clamp(startOffset, 0, static_cast<int>(all.size()));
    endOffset = std::clamp(endOffset, startOffset, static_cast<int>(all.size()));
    return all.mid(startOffset, endOffset - startOffset);
  }
  int characterCount() const override { return static_cast<int>(source_.ShownText().size()); }
  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int offset, int* startOffset, int* endOffset) const override {
    *startOffset = *endOffset = offset;
    return {};
  }

 private:
  const TextSource& source_;
};

QAccessibleInterface* TextFactory(const QString&, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (widget == nullptr) return nullptr;
  auto* source = dynamic_cast<TextSource*>(widget);
  return source == nullptr ? nullptr : new TextAccessible(widget, *source);
}

}  // namespace

void InstallTextAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(TextFactory);
    return true;
  }();
  (void)installed;
}

void TextSource::TextChanged(QWidget* self) {
  if (pending_ || !QAccessible::isActive()) return;
  pending_ = true;
  QPointer<QWidget> guard(self);
  QTimer::singleShot(0, self, [this, guard] {
    pending_ = false;
    if (!guard) return;
    const QString now = ShownText();
    if (now == published_) return;
    QAccessibleTextUpdateEvent event(guard.data(), 0, published_, now);
    published_ = now;
    QAccessible::updateAccessibility(&event);
  });
}

}  // namespace coordconv
