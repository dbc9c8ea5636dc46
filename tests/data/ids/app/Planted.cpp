// A frame that names a menu text by number, beside numbers that are no ids.
constexpr int kTimeoutMs = 5000;
void Build(Menu& m)
{
    m.Add(ID_APP_EXIT, 40194);
    m.SetStyle(m.GetStyle() | 0x0010, 0600);
    static_assert(sizeof(Entry) == 1064);
}
