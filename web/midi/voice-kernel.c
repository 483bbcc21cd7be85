// The synthesizer's voices for one block, compiled to WebAssembly: each
// voice's sample read with linear interpolation, its volume envelope's gain
// ramp (through its low-pass filter where that is on), and its mix into the
// dry output and the reverb and chorus sends. web/midi/fast-voice.js works
// out each voice's pitch, gains and filter for the block, writes them here
// as a job, and calls render() once the block's voices are in.
//
// Derived from spessasynth_core's render_voice.ts and
// wavetable_oscillator.ts (Apache-2.0, Copyright Spessasus; see the page's
// licences), changed: written in C over a batch of voices, with the filters
// of two voices run side by side. The arithmetic is the original's, in
// doubles, with every value rounded to a float where the original stores it
// into a Float32Array, and the voices added to the outputs in the
// original's order, so that the samples are the very same. Built with
// -ffp-contract=off, since a fused multiply-add would round once where the
// original rounds twice; the SIMD lanes do each voice's own operations.

#include <stdint.h>
#include <wasm_simd128.h>

// A voice's block, all doubles, as fast-voice.js writes it (its JOB_FIELDS
// name them in this order).
typedef struct {
  double data;  // the byte address of the sample's floats
  double step;
  double looping;
  double loop_end, loop_length, end;
  double gain, gain_step;
  double filtered;
  double a0, a1, a2, a3, a4;
  double gain_left, gain_right;
  double reverb, reverb_gain;  // reverb and chorus: 1 where the voice sends
  double chorus, chorus_gain;
  double cursor, x1, x2, y1, y2;  // read and written
  double sounding;                // written
} Job;

// The most frames a block has.
#define BLOCK 128

// The sample read into out. A sample that does not loop and runs out reads
// silence from there, and its cursor stays where it was.
static void read_sample(Job *job, float *out, int count) {
  const float *data = (const float *)(uintptr_t)(uint32_t)job->data;
  double cursor = job->cursor;
  const double step = job->step;
  int i = 0;
  int sounding = 1;
  if (job->looping != 0) {
    const double loop_end = job->loop_end, loop_length = job->loop_length;
    const int32_t loop_end_at = (int32_t)loop_end, loop_length_at = (int32_t)loop_length;
    if (loop_end_at == loop_end && loop_length_at == loop_length) {
      // Whole loop points (as every bank gives them): the wrap in integers.
      for (; i < count; i++) {
        while (cursor >= loop_end) cursor -= loop_length;
        const int32_t lower_at = (int32_t)cursor;
        int32_t upper_at = lower_at + 1;
        if (upper_at >= loop_end_at) upper_at -= loop_length_at;
        const double fraction = cursor - lower_at;
        const double upper = data[upper_at], lower = data[lower_at];
        out[i] = (float)(lower + (upper - lower) * fraction);
        cursor += step;
      }
    } else {
      for (; i < count; i++) {
        while (cursor >= loop_end) cursor -= loop_length;
        const int32_t lower_at = (int32_t)cursor;
        double upper_at = lower_at + 1;
        if (upper_at >= loop_end) upper_at -= loop_length;
        const double fraction = cursor - lower_at;
        const double upper = data[(int32_t)upper_at], lower = data[lower_at];
        out[i] = (float)(lower + (upper - lower) * fraction);
        cursor += step;
      }
    }
  } else {
    const double end = job->end;
    for (; i < count; i++) {
      const int32_t lower_at = (int32_t)cursor;
      const int32_t upper_at = lower_at + 1;
      if (upper_at >= end) {
        sounding = 0;
        break;
      }
      const double fraction = cursor - lower_at;
      const double upper = data[upper_at], lower = data[lower_at];
      out[i] = (float)(lower + (upper - lower) * fraction);
      cursor += step;
    }
    for (; i < count; i++) out[i] = 0.0f;
  }
  if (sounding) job->cursor = cursor;
  job->sounding = sounding;
}

// The gain ramp alone, where the filter is open.
static void ramp(Job *job, float *s, int count) {
  double gain = job->gain;
  const double gain_step = job->gain_step;
  for (int i = 0; i < count; i++) {
    s[i] = (float)(s[i] * gain);
    gain += gain_step;
  }
}

static void filter(Job *job, float *s, int count) {
  const double a0 = job->a0, a1 = job->a1, a2 = job->a2, a3 = job->a3, a4 = job->a4;
  double x1 = job->x1, x2 = job->x2, y1 = job->y1, y2 = job->y2;
  double gain = job->gain;
  const double gain_step = job->gain_step;
  for (int i = 0; i < count; i++) {
    const double input = s[i];
    const double output = a0 * input + a1 * x1 + a2 * x2 - a3 * y1 - y2 * a4;
    x2 = x1;
    x1 = input;
    y2 = y1;
    y1 = output;
    s[i] = (float)(output * gain);
    gain += gain_step;
  }
  job->x1 = x1;
  job->x2 = x2;
  job->y1 = y1;
  job->y2 = y2;
}

// Two voices' filters side by side, one in each lane: each filter's output
// waits on its last, so two of them keep the processor busy twice over.
static void filter_two(Job *p, Job *q, float *s, float *t, int count) {
  const v128_t a0 = wasm_f64x2_make(p->a0, q->a0), a1 = wasm_f64x2_make(p->a1, q->a1);
  const v128_t a2 = wasm_f64x2_make(p->a2, q->a2), a3 = wasm_f64x2_make(p->a3, q->a3);
  const v128_t a4 = wasm_f64x2_make(p->a4, q->a4);
  v128_t x1 = wasm_f64x2_make(p->x1, q->x1), x2 = wasm_f64x2_make(p->x2, q->x2);
  v128_t y1 = wasm_f64x2_make(p->y1, q->y1), y2 = wasm_f64x2_make(p->y2, q->y2);
  v128_t gain = wasm_f64x2_make(p->gain, q->gain);
  const v128_t gain_step = wasm_f64x2_make(p->gain_step, q->gain_step);
  for (int i = 0; i < count; i++) {
    const v128_t input = wasm_f64x2_make(s[i], t[i]);
    v128_t output = wasm_f64x2_add(wasm_f64x2_mul(a0, input), wasm_f64x2_mul(a1, x1));
    output = wasm_f64x2_add(output, wasm_f64x2_mul(a2, x2));
    output = wasm_f64x2_sub(output, wasm_f64x2_mul(a3, y1));
    output = wasm_f64x2_sub(output, wasm_f64x2_mul(y2, a4));
    x2 = x1;
    x1 = input;
    y2 = y1;
    y1 = output;
    const v128_t rounded = wasm_f32x4_demote_f64x2_zero(wasm_f64x2_mul(output, gain));
    s[i] = wasm_f32x4_extract_lane(rounded, 0);
    t[i] = wasm_f32x4_extract_lane(rounded, 1);
    gain = wasm_f64x2_add(gain, gain_step);
  }
  p->x1 = wasm_f64x2_extract_lane(x1, 0);
  q->x1 = wasm_f64x2_extract_lane(x1, 1);
  p->x2 = wasm_f64x2_extract_lane(x2, 0);
  q->x2 = wasm_f64x2_extract_lane(x2, 1);
  p->y1 = wasm_f64x2_extract_lane(y1, 0);
  q->y1 = wasm_f64x2_extract_lane(y1, 1);
  p->y2 = wasm_f64x2_extract_lane(y2, 0);
  q->y2 = wasm_f64x2_extract_lane(y2, 1);
}

// out += gain * s, two frames at a time.
static void mix(float *out, const float *s, double gain, int count) {
  const v128_t g = wasm_f64x2_splat(gain);
  int i = 0;
  for (; i + 2 <= count; i += 2) {
    const v128_t o = wasm_f64x2_promote_low_f32x4(wasm_v128_load64_zero(out + i));
    const v128_t v = wasm_f64x2_promote_low_f32x4(wasm_v128_load64_zero(s + i));
    wasm_v128_store64_lane(out + i, wasm_f32x4_demote_f64x2_zero(wasm_f64x2_add(o, wasm_f64x2_mul(g, v))), 0);
  }
  for (; i < count; i++) out[i] = (float)(out[i] + gain * s[i]);
}

static void mix_voice(const Job *job, const float *s, int count, float *left, float *right, float *reverb,
                      float *chorus) {
  mix(left, s, job->gain_left, count);
  mix(right, s, job->gain_right, count);
  if (job->reverb != 0) mix(reverb, s, job->reverb_gain, count);
  if (job->chorus != 0) mix(chorus, s, job->chorus_gain, count);
}

static void gain_voice(Job *job, float *s, int count) {
  if (job->filtered != 0) filter(job, s, count);
  else ramp(job, s, count);
}

// The voices of a block, count frames each, in their order.
__attribute__((export_name("render")))
void render(Job *jobs, int voices, int count, float *left, float *right, float *reverb, float *chorus) {
  float s[BLOCK], t[BLOCK];
  if (count > BLOCK) return;
  int k = 0;
  for (; k + 2 <= voices; k += 2) {
    Job *p = &jobs[k], *q = &jobs[k + 1];
    read_sample(p, s, count);
    read_sample(q, t, count);
    if (p->filtered != 0 && q->filtered != 0) {
      filter_two(p, q, s, t, count);
    } else {
      gain_voice(p, s, count);
      gain_voice(q, t, count);
    }
    mix_voice(p, s, count, left, right, reverb, chorus);
    mix_voice(q, t, count, left, right, reverb, chorus);
  }
  if (k < voices) {
    read_sample(&jobs[k], s, count);
    gain_voice(&jobs[k], s, count);
    mix_voice(&jobs[k], s, count, left, right, reverb, chorus);
  }
}
