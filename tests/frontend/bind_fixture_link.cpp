// The binding tests' fixture (binds snippets against module declarations), built into this
// test program as well.
#include "sv_binding/bind_fixture.cpp"
