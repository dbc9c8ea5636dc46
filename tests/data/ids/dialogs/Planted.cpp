// A dialog that names its button by number.
void Build(QWidget* b)
{
    SetDlgItemId(b, 3207); // the add button
    b->resize(640, 480);
}
