# Every library the project links, found once here so the targets only name them.
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Network DBus Concurrent Svg Test)
find_package(QCoro6 0.8 REQUIRED COMPONENTS Core Network)
find_package(ICU 72 REQUIRED COMPONENTS uc i18n data)
find_package(PkgConfig REQUIRED)
pkg_check_modules(EXTTEXTCAT REQUIRED IMPORTED_TARGET libexttextcat)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
qcoro_enable_coroutines()
