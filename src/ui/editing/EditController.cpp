#include "ui/editing/EditController.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>

#include "link/WritePipeline.h"
#include "ui/ControlBinding.h"

namespace sonexa::ui {

EditController::EditController(ControlBinding& binding, ParameterImage& image,
                               const SelectionState& selection, link::WritePipeline& pipeline,
                               QObject* parent)
    : EditController(binding, image, selection,
                     Sink{[&pipeline](ParamAddress a, int v) { pipeline.SetParameter(a, v); },
                          [&pipeline] { return pipeline.SuppressSend(); },
                          [&pipeline](bool s) { pipeline.SetSuppressSend(s); }},
                     parent) {}

EditController::EditController(ControlBinding& binding, ParameterImage& image,
                               const SelectionState& selection, Sink sink, QObject* parent)
    : QObject(parent), binding_(binding), image_(image), selection_(selection), sink_(std::move(sink)) {}

EditController::~EditController() = default;

void EditController::attach(QWidget* root) {
  root_ = root;
}
void EditController::ShowValue(QWidget*, int, bool, double) {}
void EditController::CommitEditText(int) {}
void EditController::CommitEditText(QLineEdit* edit, int step) {
  setCurrentEdit(edit);
  CommitEditText(step);
}
QWidget* EditController::CurrentEdit() const {
  return currentEdit_;
}
void EditController::setCurrentEdit(QWidget* edit) {
  currentEdit_ = edit;
}
void EditController::MusFreEdit1Click(QLineEdit*) {}
bool EditController::MusFreEdit1KeyDown(QLineEdit*, int) {
  return false;
}
bool EditController::MusFreEdit1KeyPress(QLineEdit*, QChar) {
  return false;
}
void EditController::MusFreEdit1Exit(QLineEdit*) {}
bool EditController::FormMouseWheel(int) {
  return false;
}
void EditController::MusFreUpDownBtn1DownLeftClick(QWidget*) {}
void EditController::MusFreUpDownBtn1UpRightClick(QWidget*) {}
void EditController::MicHPFreBarChange(QAbstractSlider*) {}
void EditController::MusEQGainBar1Change(QAbstractSlider*) {}
void EditController::MusModeBox1Change(QComboBox*) {}
void EditController::MusPEQtn1Click(QLabel*) {}
void EditController::MainHPTypeBoxChange(QComboBox*) {}
void EditController::DEQTYpeOffBtn1Click(QAbstractButton*) {}
void EditController::MusPanScrollBarChange(QAbstractSlider*) {}
bool EditController::eventFilter(QObject* watched, QEvent* event) {
  return QObject::eventFilter(watched, event);
}
void EditController::connectControl(QWidget*) {}
void EditController::spinStep(QWidget*, int) {}
bool EditController::refreshing() const {
  return refreshFlag && refreshFlag();
}
void EditController::setParameter(ParamAddress a, int v) {
  if (sink_.setParameter) sink_.setParameter(a, v);
}
bool EditController::suppressSend() const {
  return sink_.suppressSend && sink_.suppressSend();
}
void EditController::setSuppressSend(bool s) {
  if (sink_.setSuppressSend) sink_.setSuppressSend(s);
}

}  // namespace sonexa::ui
