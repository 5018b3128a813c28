cmake_minimum_required(VERSION 3.25)
# Fails when a file of the recorder includes a layer above its own.
#   cmake -DROOT=<recorder folder> -DSTAMP=<file to touch> -P CheckLayers.cmake
#
# The layers, lowest first:
#   state, engine      settings and program state; the audio engine (capture, codec, pulse, sim)
#   text               how numbers, names, formats and the clock read as text
#   ports              what the logic talks through: context, views, platform seams, and the
#                      controls one part of the logic offers another
#   recording, playback, schedule
#                      the behaviour, side by side: none includes another (QtCore only)
#   options            the options dialog's behaviour, above recording
#   remote             the recorder as other programs drive it, above the options
#   ui                 every widget
#   shell              start-up, shutdown and composition; nothing includes it
#
# Each rule: a folder, "|", then the comma-separated include prefixes its files may use ("<same>" is implied for
# includes without a folder). The longest matching folder decides.

set(below_logic "ports/,state/,text/,engine/AudioEngine.h")
set(rules
  "state/|state/"
  "text/|text/,state/"
  "engine/|engine/"
  "engine/capture/|engine/capture/"
  "engine/codec/|engine/AudioEngine.h,engine/codec/"
  "engine/pulse/|engine/AudioEngine.h,engine/capture/,engine/pulse/"
  "engine/sim/|engine/AudioEngine.h,engine/capture/,engine/sim/"
  "ports/|ports/,state/,engine/AudioEngine.h"
  "recording/|recording/,${below_logic}"
  "playback/|playback/,${below_logic}"
  "schedule/|schedule/,${below_logic}"
  "options/|options/,recording/,${below_logic}"
  "remote/|remote/,options/,recording/,${below_logic}"
  "ui/|ui/,ports/,state/,text/,options/,schedule/,remote/"
  "shell/|*"
)
# Widgets, pictures and the slider belong to the windows and the shell only.
set(window_headers "<QtWidgets/" "<QtGui/" "<tamlet/")

file(GLOB_RECURSE sources RELATIVE "${ROOT}" "${ROOT}/*.h" "${ROOT}/*.cpp")
set(faults "")
foreach(source IN LISTS sources)
  set(allowed "")
  set(best_length -1)
  foreach(rule IN LISTS rules)
    string(REPLACE "|" ";" parts "${rule}")
    string(REPLACE "," ";" parts "${parts}")
    list(GET parts 0 folder)
    string(LENGTH "${folder}" length)
    string(FIND "${source}" "${folder}" at)
    if(at EQUAL 0 AND length GREATER best_length)
      set(best_length ${length})
      list(SUBLIST parts 1 -1 allowed)
      set(rule_text "${rule}")
    endif()
  endforeach()
  if(best_length EQUAL -1)
    list(APPEND faults "${source}: lies in no known layer folder")
    continue()
  endif()
  if("*" IN_LIST allowed)
    continue()
  endif()
  file(STRINGS "${ROOT}/${source}" includes REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS includes)
    if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
      set(target "${CMAKE_MATCH_1}")
      if(NOT target MATCHES "/")
        continue() # beside the including file
      endif()
      set(ok FALSE)
      foreach(prefix IN LISTS allowed)
        string(FIND "${target}" "${prefix}" at)
        if(at EQUAL 0)
          set(ok TRUE)
        endif()
      endforeach()
      if(NOT ok)
        string(REPLACE "|" " may include only " rule_text "${rule_text}")
        list(APPEND faults
             "${source}: includes \"${target}\", which is above or beside its layer (rule: ${rule_text})")
      endif()
    elseif(line MATCHES "#[ \t]*include[ \t]*(<[^>]+>)")
      set(target "${CMAKE_MATCH_1}")
      if(NOT source MATCHES "^ui/")
        foreach(prefix IN LISTS window_headers)
          string(FIND "${target}" "${prefix}" at)
          if(at EQUAL 0)
            list(APPEND faults "${source}: includes ${target}, which belongs to the windows")
          endif()
        endforeach()
      endif()
    endif()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Layer rule broken:\n  ${text}\n(see cmake/CheckLayers.cmake)")
endif()
file(TOUCH "${STAMP}")
