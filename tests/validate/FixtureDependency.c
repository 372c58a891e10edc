/* A DLL that is not the system's, for the fixture that imports from one. */
__declspec(dllexport) int FixtureDependency(void) {
    return 1;
}
