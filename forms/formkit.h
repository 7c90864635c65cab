// What the Add menu's forms share: their guard, typed fields, the placement echo, the return
// prompts, the axis chooser and the one form that places a unit shape along an axis.
#pragma once

#include <array>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "odlib/odlib.h"

// The guard of the primitive forms: 0 when WhyNotReady is "", else 1 after showing it under
// the form's box and taking a key.
int VerStatus();

// One prompt and the field of POVData its one number goes into.
struct FieldPrompt {
  std::string_view text;
  double POVData::*field;
};

// The typed rotation about the three axes.
void AskRotation();
// The scale and translation the writer has just computed, then `note` and the return prompt
// and key.
void EchoPlacementAndReturn(std::string_view note = {});
// The return prompt of the forms that place nothing, and its key.
void ReturnWithoutEcho();

// The screen that asks which axis a cylinder or cone lies along.
struct AxisChooser {
  std::string_view title;           // 56 columns
  std::string_view question;        // the question line and the three options
  std::array<void (*)(), 3> forms;  // X, Y, Z
};
void ChooseAxis(const AxisChooser& chooser);

// A cylinder, cone or pyramid form: its sketch, its five prompts and its writer.
struct AxialForm {
  std::span<const std::string_view> diagram;  // inner lines, 56 columns each
  std::array<FieldPrompt, 5> prompts;
  void (*writer)();
  bool capsFixRotation;  // capped cylinders are never turned: no rotation is asked
  // What to say, once the shape is written, between its echo and the return prompt.
  std::string_view (*note)() = nullptr;
};
void RunAxialForm(const AxialForm& form);
