#pragma once

#include <memory>

#include "commands/date_stamps.h"

class TForm1;

// The "FX" menu's commands on the text: enclosing and indenting, date and time stamps and the
// keyboard layouts.
class TTransformCommands {
  public:
    TTransformCommands(TForm1& form, const Clock& clock);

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
    void Insert(const QString& stamp);

    TForm1& form_;
    const Clock& clock_;
    DateStamps stamps_;
};
