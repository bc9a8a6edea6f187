// The input-error protocol: focus targets for widgets, and the one error box.
#include "forms/InputError.h"

#include <QObject>
#include <QWidget>

#include "project/Utils.h"

namespace {

// Lives as a child of its widget, so an error naming the widget never outlives the adapter.
class TWidgetFocusTarget : public QObject, public TFocusTarget {
public:
  explicit TWidgetFocusTarget(QWidget* widget) : QObject(widget), FWidget(widget) {
    setObjectName(AdapterName);
  }
  bool CanFocus() const override {
    return FWidget->isEnabled() && FWidget->isVisible() && FWidget->focusPolicy() != Qt::NoFocus;
  }
  void SetFocus() override { FWidget->setFocus(Qt::OtherFocusReason); }

  static constexpr const char* AdapterName = "InputErrorFocusTarget";

private:
  QWidget* FWidget;
};

}  // namespace

TFocusTarget* FocusTargetOf(QWidget* widget) {
  if (widget == nullptr) return nullptr;
  if (auto* target = dynamic_cast<TFocusTarget*>(widget)) return target;
  for (QObject* child : widget->children()) {
    if (child->objectName() == TWidgetFocusTarget::AdapterName)
      if (auto* adapter = dynamic_cast<TWidgetFocusTarget*>(child)) return adapter;
  }
  return new TWidgetFocusTarget(widget);
}

void RaiseInputError(const std::string& message, QWidget* control) {
  throw EInputError(message, FocusTargetOf(control), -1, -1, 0);
}

int ShowInputErrorBox(const std::exception& error) {
  if (const auto* input = dynamic_cast<const EInputError*>(&error)) input->FocusControl();
  const auto* known = dynamic_cast<const Exception*>(&error);
  const std::string text = known ? known->Message : std::string(error.what());
  const int helpContext = known ? known->HelpContext : 0;
  TMsgDlgButtons buttons = mbOK | mbYesToAll;  // Yes-to-all is the Copy button
  if (helpContext > 0) buttons |= mbHelp;
  // The custom kind shows as an error with the plain beep: a typing slip is no alarm.
  return ShowMessageDlg(text, mtCustom, buttons, {}, mrNone, 0, helpContext);
}

bool RunInputBlock(const std::function<void()>& block,
                   const std::function<void(const std::exception&)>& show) {
  try {
    block();
    return true;
  } catch (const std::exception& error) {
    show(error);
    return false;
  }
}
