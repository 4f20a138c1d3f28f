/* A module named like a CLAP plug-in that imports a DLL which the tests leave out: the host's
   load fails. */
__declspec(dllimport) int left_out_dependency_value(void);

__declspec(dllexport) int clap_entry_value(void) {
    return left_out_dependency_value();
}
