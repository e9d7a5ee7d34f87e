#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "commands/date_stamps.h"
#include "ui/on_first_use.h"
#include "ui/window_parts.h"

class TGString;
class TOTS;
namespace transform {
class Alphabet;
}

// The "FX" menu's commands on the text: code pages, encoders, case and blanks, the cipher,
// enclosing and indenting, date and time stamps and the keyboard layouts. Each reads from the
// editor, calls the core and writes back.
class TTransformCommands {
public:
    // `gstring` and `ots`: the two small dialogs, made when first asked for.
    TTransformCommands(const WindowParts& window, const Clock& clock, OnFirstUse<TGString>& gstring,
                       OnFirstUse<TOTS>& ots);

    void WINDOS1Click();
    void DOSWIN1Click();
    void WindowsTOKOIExecute();
    void KOITOWINDOWSExecute();
    void WINISOExecute();
    void ISOWINExecute();

    void Code64Execute();
    void Decode64Execute();
    void MIME1CClick();
    void MIME2CClick();
    void UUE1CClick();
    void UUE2CClick();
    void XXE1CClick();
    void XXE2CClick();
    void HEX1Click();

    void DELETECPACEBARSExecute();
    void UpperClick();
    void DownerClick();

    void ZASHClick();
    void DESHClick();
    void XOR1Click();

    void StrInSClick();
    void otswClick();

    void DMYYYYClick();
    void DEYWEEEEEKClick();
    void MOUUUTClick();
    void TIMMMMMINUTESClick();
    void TEMEMINMClick();
    void UTROILIVECHERClick();
    void STANDARTClick();
    void FULLLLLClick();

    void RUSClick();
    void ENGClick();

    void Connect();

private:
    using Transform = std::function<std::string(std::string_view)>;
    // The selection when there is one, else the whole text, transformed and written back.
    void OnSelectionOrWhole(const Transform& transform);
    void OnWhole(const Transform& transform);
    void Cipher(bool encrypt);
    // uuencode or xxencode back to text; text in neither format gets a box that says so.
    void DecodeCounted(const transform::Alphabet& alphabet, bool blanks_are_zero,
                       const QString& format);
    void Insert(const QString& stamp);

    WindowParts window_;
    const Clock& clock_;
    OnFirstUse<TGString>& gstring_;
    OnFirstUse<TOTS>& ots_;
    DateStamps stamps_;
};
