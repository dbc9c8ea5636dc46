// A language text with a second name.
constexpr int TEXT_ASK_AGAIN = 40129;
