#include "timeline/Schedule.h"

#include "timeline/Timeline.h"

// Placeholder until the schedule lands: every entry empty.
void BuildTimeline() {
    for (Layer* layer : {&layer1, &layer2, &layer3, &layer4, &layer5, &layer6, &layer7, &layer8})
        layer->fill(EmptyEffect);
}
