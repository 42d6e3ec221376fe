#pragma once

// Answers the editor's modal windows (message boxes and the input box) one after another while an
// action runs, and logs what each showed: "box:<text>" or "input:<text>/<maximum length>".
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <functional>
#include <vector>

#include "editor/TVclInputBoxForm.h"
#include "editor/TVclMessageDlgForm.h"
#include "uikit/TXGEdit.h"

using TModalLog = std::vector<QString>;
using TModalStep = std::function<void(QWidget*)>;

// Input box: replaces the text by typing (the field's own length limit applies) and confirms.
inline TModalStep TypeText(const QString& AText) {
  return [AText](QWidget* AWindow) {
    auto* box = dynamic_cast<TVclInputBoxForm*>(AWindow);
    if (box == nullptr) {
      AWindow->close();
      return;
    }
    box->EdtText()->Editor()->selectAll();
    QTest::keyClick(box->EdtText()->Editor(), Qt::Key_Backspace);
    // As typed or pasted: the field's length limit applies (key clicks know no Chinese).
    box->EdtText()->Editor()->insert(AText);
    box->BtnOkClick();
  };
}

// The OK (or yes) button of either window.
inline TModalStep PressOk() {
  return [](QWidget* AWindow) {
    if (auto* box = dynamic_cast<TVclDialogForm*>(AWindow))
      box->BtnOkClick();
    else
      AWindow->close();
  };
}
inline TModalStep PressYes() {
  return PressOk();
}

// The cancel (or no) button of either window.
inline TModalStep PressCancel() {
  return [](QWidget* AWindow) {
    if (auto* box = dynamic_cast<TVclDialogForm*>(AWindow))
      box->BtnCancleClick();
    else
      AWindow->close();
  };
}
inline TModalStep PressNo() {
  return PressCancel();
}

inline QString DescribeModal(QWidget* AWindow) {
  if (auto* box = dynamic_cast<TVclMessageDlgForm*>(AWindow))
    return QStringLiteral("box:") + box->LbInfo()->text();
  if (auto* box = dynamic_cast<TVclInputBoxForm*>(AWindow))
    return QStringLiteral("input:%1/%2").arg(box->EdtText()->Text()).arg(box->EdtText()->MaxLength());
  return QStringLiteral("other:") + AWindow->metaObject()->className();
}

// Runs AAction; each modal window that opens meanwhile is logged and answered by the next step (or
// closed, and logged as "unexpected", when the steps have run out).
inline TModalLog DriveModals(std::vector<TModalStep> ASteps, const std::function<void()>& AAction) {
  TModalLog log;
  size_t next = 0;
  QPointer<QWidget> answered;
  QTimer driver;
  QObject::connect(&driver, &QTimer::timeout, [&] {
    QWidget* w = QApplication::activeModalWidget();
    if (w == nullptr || !w->isVisible() || w == answered) return;
    answered = w;
    log.push_back(DescribeModal(w));
    if (next < ASteps.size()) {
      ASteps[next++](w);
    } else {
      log.push_back(QStringLiteral("unexpected"));
      w->close();
    }
  });
  driver.start(20);
  AAction();
  driver.stop();
  return log;
}
