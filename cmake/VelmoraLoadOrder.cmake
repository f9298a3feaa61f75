# The dynamic loader looks each symbol up library by library in load order, and the app loads
# about 120 libraries. Naming first those that most lookups end in (counted with LD_DEBUG=bindings
# for `velmora ask` on Debian 12) takes about 40% off the loader's instructions at every start.
# Only libraries present and linked anyway are named (the optional parts' libraries, Qt Gui's
# and the window's come with their modules, on first use), and no symbol resolves elsewhere than
# before. A sanitizer build keeps the usual order: its runtime must be the first library.
set(VELMORA_LOOKUP_FIRST
  libc.so.6 libQt6Core.so.6 libstdc++.so.6
  libglib-2.0.so.0 libicuuc.so.72 libdbus-1.so.3
  libQt6DBus.so.6 libsystemd.so.0 libm.so.6)

# A module is loaded after the program: the loader looks up each symbol of its libraries
# through the program's libraries first, then through the module's own in the order the module
# names them. Naming first those that the PDF module's lookups end in (LD_DEBUG=bindings for
# `velmora summarize` of a PDF, Debian 12) shortens the second walk; Poppler's libraries bind
# every symbol at load.
set(VELMORA_PDF_LOOKUP_FIRST
  libpoppler.so.126 libnss3.so libLerc.so.4 libnssutil3.so libnspr4.so
  liblcms2.so.2 libjpeg.so.62 libtiff.so.6 libsmime3.so libplds4.so libplc4.so)

# Names the libraries of the list `order` (VELMORA_LOOKUP_FIRST unless given) first in the
# target's lookup order.
function(velmora_order_symbol_lookup target)
  if(VELMORA_SANITIZE OR NOT CMAKE_LIBRARY_ARCHITECTURE)
    return()
  endif()
  set(order VELMORA_LOOKUP_FIRST)
  if(ARGC GREATER 1)
    set(order ${ARGV1})
  endif()
  set(present "")
  foreach(soname IN LISTS ${order})
    find_file(VELMORA_LIBRARY_${soname} ${soname}
      PATHS /lib/${CMAKE_LIBRARY_ARCHITECTURE} /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE} NO_DEFAULT_PATH)
    if(VELMORA_LIBRARY_${soname})
      list(APPEND present ${VELMORA_LIBRARY_${soname}})
    endif()
  endforeach()
  if(present)
    target_link_options(${target} PRIVATE "LINKER:--push-state,--no-as-needed" ${present} "LINKER:--pop-state")
  endif()
endfunction()
