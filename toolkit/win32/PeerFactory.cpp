#include "toolkit/win32/PeerFactory.h"

#include "toolkit/win32/CheckPeer.h"
#include "toolkit/win32/PaintedPeers.h"
#include "toolkit/win32/StandardPeers.h"

namespace qm::toolkit::win32 {

std::unique_ptr<WindowPeer> MakePeer(Win32Backend& backend, Control& control) {
  switch (control.Kind()) {
    case ControlKind::Form:
      return std::make_unique<FormPeer>(backend, static_cast<Form&>(control));
    case ControlKind::Label:
      return std::make_unique<LabelPeer>(backend, static_cast<Label&>(control));
    case ControlKind::Button:
      return std::make_unique<ButtonPeer>(backend, static_cast<Button&>(control));
    case ControlKind::Edit:
      return std::make_unique<EditPeer>(backend, static_cast<Edit&>(control));
    case ControlKind::CheckBox:
      return std::make_unique<CheckPeer>(backend, static_cast<CheckBox&>(control));
    case ControlKind::RadioButton:
      return std::make_unique<CheckPeer>(backend, static_cast<RadioButton&>(control));
    case ControlKind::Picture:
      return std::make_unique<PicturePeer>(backend, static_cast<Picture&>(control));
    case ControlKind::RichView:
      return std::make_unique<RichViewPeer>(backend, static_cast<RichView&>(control));
    case ControlKind::ProgressBar:
      return std::make_unique<ProgressPeer>(backend, static_cast<ProgressBar&>(control));
    case ControlKind::Animation:
      return std::make_unique<AnimationPeer>(backend, static_cast<Animation&>(control));
    case ControlKind::GroupBox:
      return std::make_unique<GroupBoxPeer>(backend, control);
    case ControlKind::Bevel:
      return std::make_unique<BevelPeer>(backend, control);
    case ControlKind::Gradient:
      return std::make_unique<GradientPeer>(backend, static_cast<Gradient&>(control));
    case ControlKind::WizardHeader:
      return std::make_unique<HeaderPeer>(backend, static_cast<WizardHeader&>(control));
    case ControlKind::Panel:
    case ControlKind::PageControl:
    case ControlKind::TabSheet:
      break;
  }
  return std::make_unique<ContainerPeer>(backend, control);
}

}  // namespace qm::toolkit::win32
