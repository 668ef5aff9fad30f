#pragma once
// The load handler of Form1 and the click handler of the EXIT button, with their texts.

#include <string_view>

namespace fp::app {

struct Form1Context;

// The caution text: the first line, one CR, the second line (three blanks in front).
inline constexpr std::string_view kCautionText =
    "THIS PROGRAM WILL PERMANENTLY DELETE FILES\r   FROM YOUR SYSTEM. USE IT WITH CARE.";
inline constexpr std::string_view kCautionTitle = "CAUTION!";
inline constexpr std::string_view kClosingText = "THANK YOU FOR USING A VESKARIN PRODUCT.";
// What EXIT waits for, when the last closes of the wiped files are not done yet.
inline constexpr std::string_view kLastClosesText = "CLOSING THE WIPED FILES\rWAITING FOR THE DISK";

// Applies the five screen appearance settings, then shows the caution box. The form is still
// hidden, so the box stands alone on the plain dark grey screen.
void form1Load(Form1Context& context);

// Shows the closing box, unloads Form1 and ends the program with exit status 0, once the
// wiped files' last closes are done.
[[noreturn]] void exitbuttnClick(Form1Context& context);

}  // namespace fp::app
