/* The C side of dpi_top's import. */
int scale(int x) { return 3 * x + 1; }
