#pragma once

#include <QString>
#include <QStringList>
#include <string>

#include "app/dialogs.h"

class TForm1;

// The document's life: new, open, save, save as, the selection and file commands, the close
// query, dropped files and the command-line file, with the shared steps they are made of.
class TDocuments {
public:
    explicit TDocuments(TForm1& form) : form_(form) {}

    void CreateExecute();
    void Open1Click();
    void Save1Click();
    void SaveAs1Click();
    void SVT1Click();
    void TextFromFileClick();
    void Quit1Click();
    // True when the window may close.
    bool FormCloseQuery();
    void WMDropFiles(const QStringList& files);
    void OpenDroppedFile(const QString& path);
    void OpenCommandLineFile(const QString& path);
    void ViewText1Click();
    void FullInfo1Click();
    void SetAttrRO1Click();

    // Shared steps.
    MessageAnswer SaveChangesPrompt();
    void LoadFile(const QString& path);
    void SaveFile(const QString& path);
    void ShowName();
    bool IsReadOnlyFile(const QString& path) const;
    void WarnIfReadOnly();
    // Leaves the current document for `path`, asking first when it is modified: what a dropped
    // file and a recent-document item do.
    void OpenAskingToSave(const QString& path);

private:
    void OpenWithDialog();
    void LoadAndShow(const QString& path);
    void ClearToNew();

    TForm1& form_;
};
