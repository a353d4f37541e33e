# libxmp for the browser target, as PkgConfig::XMP: Debian's source package, patched to
# keep the loaders of its lite variant alone (cmake/libxmp-lite-loaders.patch), compiled to
# WebAssembly without the depackers and ProWizard into WPINFO_WEB_XMP. A prefix that holds
# the library already (a kit's pages share one) is taken as it is.
include(ExternalProject)
set(WPINFO_WEB_XMP ${CMAKE_BINARY_DIR}/libxmp-lite
    CACHE PATH "Where libxmp for WebAssembly is, or is installed when it is not there yet")
set(library ${WPINFO_WEB_XMP}/lib/libxmp.a)
add_library(wpinfo_web_xmp INTERFACE)
if(NOT EXISTS ${library})
  find_program(WPINFO_EMCONFIGURE emconfigure REQUIRED NO_CMAKE_FIND_ROOT_PATH)
  find_program(WPINFO_EMMAKE emmake REQUIRED NO_CMAKE_FIND_ROOT_PATH)
  find_program(WPINFO_MAKE make REQUIRED NO_CMAKE_FIND_ROOT_PATH)
  find_program(WPINFO_PATCH patch REQUIRED NO_CMAKE_FIND_ROOT_PATH)
  cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
  ExternalProject_Add(
    web_libxmp
    PREFIX ${CMAKE_BINARY_DIR}/libxmp-build
    SOURCE_DIR ${CMAKE_BINARY_DIR}/libxmp-source
    DOWNLOAD_COMMAND ${CMAKE_COMMAND} -DPACKAGE=libxmp -DTARGET=<SOURCE_DIR>
                     -P ${CMAKE_SOURCE_DIR}/cmake/debian_source.cmake
    PATCH_COMMAND ${WPINFO_PATCH} -p1 --forward --quiet
                  -i ${CMAKE_SOURCE_DIR}/cmake/libxmp-lite-loaders.patch
    BUILD_IN_SOURCE ON
    CONFIGURE_COMMAND ${WPINFO_EMCONFIGURE} ./configure --host=wasm32-unknown-emscripten
                      --disable-shared --enable-static --disable-depackers --disable-prowizard
                      --prefix=${WPINFO_WEB_XMP}
    BUILD_COMMAND ${WPINFO_EMMAKE} ${WPINFO_MAKE} -j${cores}
    INSTALL_COMMAND ${WPINFO_EMMAKE} ${WPINFO_MAKE} install
    BUILD_BYPRODUCTS ${library}
    LOG_DOWNLOAD ON LOG_CONFIGURE ON LOG_BUILD ON LOG_INSTALL ON LOG_OUTPUT_ON_FAILURE ON)
  add_dependencies(wpinfo_web_xmp web_libxmp)
  file(MAKE_DIRECTORY ${WPINFO_WEB_XMP}/include)
endif()
target_include_directories(wpinfo_web_xmp INTERFACE ${WPINFO_WEB_XMP}/include)
target_link_libraries(wpinfo_web_xmp INTERFACE ${library})
# xmp.h includes emscripten.h inside its extern "C" block, where C++ templates fail.
target_compile_options(wpinfo_web_xmp INTERFACE -include emscripten.h)
add_library(PkgConfig::XMP ALIAS wpinfo_web_xmp)
