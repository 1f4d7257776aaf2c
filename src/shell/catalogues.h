// The two message catalogues installed in the program folder:
// "Messages.HP1" (whole message boxes) and "Messages.HP2" (one-line texts
// with placeholders, and the data lines of standard accounts and VAT codes).
#pragma once
#include <string>

struct Contexte;

// The formatted HP2 message N with its two parameters; "" when there is none.
[[nodiscard]] std::string TexteMessage(const Contexte& ctx, int numero,
                                       const std::string& parametre1, const std::string& parametre2);
