# cmake -DRSVG=rsvg-convert -DSVG=icon.svg -DOUT=dir -DSIZES="16 32" -P icon_sizes.cmake:
# the icon drawn at each size, OUT/icon-SIZE.png
separate_arguments(SIZES)
foreach(size ${SIZES})
  execute_process(COMMAND ${RSVG} -w ${size} -h ${size} ${SVG} -o ${OUT}/icon-${size}.png RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "rsvg-convert could not draw ${SVG} at ${size} pixels")
  endif()
endforeach()
