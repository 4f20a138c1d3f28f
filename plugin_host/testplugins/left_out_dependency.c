/* The DLL that missing_dependency_fixture imports; the tests copy the importer without it. */
__declspec(dllexport) int left_out_dependency_value(void) {
    return 1;
}
