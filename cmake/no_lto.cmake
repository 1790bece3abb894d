# Link-time optimisation refused at configuration: asked for through
# CMAKE_INTERPROCEDURAL_OPTIMIZATION (for every build type or the one being
# configured) or through -flto in the compile flags.
function(tamsel_refuse_link_time_optimisation)
  string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
  set(asked)
  foreach(suffix "" "_${config}")
    if(CMAKE_INTERPROCEDURAL_OPTIMIZATION${suffix})
      list(APPEND asked "CMAKE_INTERPROCEDURAL_OPTIMIZATION${suffix}")
    endif()
    foreach(lang C CXX)
      # -flto and -flto=auto; neither -fno-lto nor -ffat-lto-objects.
      if(" ${CMAKE_${lang}_FLAGS${suffix}} " MATCHES "[ \t]-flto[ \t=]")
        list(APPEND asked "-flto in CMAKE_${lang}_FLAGS${suffix}")
      endif()
    endforeach()
  endforeach()
  if(asked)
    list(JOIN asked ", " asked)
    message(FATAL_ERROR
      "Link-time optimisation is not supported (asked for by ${asked}): the model tests the processor's "
      "overflow and underflow flags through calls that must stay out of line, and link-time optimisation "
      "may inline them and move the flag reads past the steps they check.")
  endif()
endfunction()
