// The language text's first name.
constexpr int IDL_ASK = 40129;
