// The project an input frame is bound to.
#include "forms/FrameProject.h"

#include <QWidget>

TProject* GetFrameProject(const QWidget* frame) {
  for (const QWidget* owner = frame ? frame->parentWidget() : nullptr; owner != nullptr;
       owner = owner->parentWidget()) {
    if (const auto* holder = dynamic_cast<const TFrameProjectHolder*>(owner))
      return holder->FrameProject();
  }
  return nullptr;
}
