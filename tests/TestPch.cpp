// The translation unit of the tests' precompiled header (tests/CMakeLists.txt).
