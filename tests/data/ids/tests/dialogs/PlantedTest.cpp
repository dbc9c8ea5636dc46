// A test that clicks by number.
void Run(QDialog& d)
{
    Click(d, 3207);
    Click(d, IDC_TRUSTED_ADD);
}
