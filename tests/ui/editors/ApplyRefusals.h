// The check every node editor's refusals share: a fresh project, an edit, OK refused with exactly
// the one message on the tab of the bad field, and after Cancel the saved file as it was, also
// where the refused Apply had already written the node's name and notes.
#pragma once

#include <QPlainTextEdit>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/MessageDialog.h"
#include "forms/Dialog2.h"
#include "forms/Input1.h"

template <class TForm>
struct TApplyRefusal {
  const char* name;
  const char* number;  // the node edited
  std::function<void(TForm&)> edit;
  std::string message;
  TTabSheet* TForm::*tab;
};

template <class TForm>
struct TRefusalFixture {
  std::function<void()> reopen;             // the project afresh from its file
  std::function<std::string()> saved;       // the bytes the project saves
  std::function<std::unique_ptr<TForm>(const char*)> edit;  // the editor of a node, shown
  TScriptedMessageDialog& messages;
};

template <class TForm>
void ExpectApplyRefusals(const TRefusalFixture<TForm>& fixture, const std::vector<TApplyRefusal<TForm>>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fixture.reopen();
    const std::string before = fixture.saved();
    fixture.messages.Requests.clear();
    std::unique_ptr<TForm> editor = fixture.edit(c.number);
    // The name and notes are written before any tab is read: Cancel takes them back too.
    editor->NodeName->SetText("Renamed on the way");
    editor->NodeNotes->setPlainText(QStringLiteral("A note on the way"));
    editor->NodeNotes->document()->setModified(true);
    c.edit(*editor);
    QTest::mouseClick(editor->btnOK, Qt::LeftButton);
    EXPECT_TRUE(editor->isVisible());
    std::vector<std::string> texts;
    for (const TMessageDialogRequest& request : fixture.messages.Requests) texts.push_back(request.Text);
    EXPECT_EQ(texts, std::vector<std::string>{c.message});
    EXPECT_EQ(editor->ActiveTab(), (*editor).*c.tab);
    QTest::mouseClick(editor->btnCancel, Qt::LeftButton);
    EXPECT_EQ(fixture.saved(), before) << "a refused Apply changes nothing";
  }
}
