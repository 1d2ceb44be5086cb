
SET statement_timeout = 0;
SET lock_timeout = 0;
SET idle_in_transaction_session_timeout = 0;
SET client_encoding = 'UTF8';
SET standard_conforming_strings = on;
SELECT pg_catalog.set_config('search_path', '', false);
SET check_function_bodies = false;
SET xmloption = content;
SET client_min_messages = warning;
SET row_security = off;

SET default_tablespace = '';

SET default_table_access_method = heap;

CREATE TABLE public._pavix_meta (
    key text NOT NULL,
    value text NOT NULL
);

CREATE TABLE public.segment_parts (
    unit_id uuid NOT NULL,
    source_locale text NOT NULL,
    is_source boolean NOT NULL,
    "position" integer NOT NULL,
    part_type text NOT NULL,
    value text NOT NULL
);

CREATE TABLE public.translation_units (
    id uuid DEFAULT gen_random_uuid() NOT NULL,
    unit_key text NOT NULL,
    source_text text NOT NULL,
    source_match_text text NOT NULL,
    placeholder_signature text NOT NULL,
    placeholder_index_version smallint DEFAULT 1 NOT NULL,
    target_text text,
    source_locale text NOT NULL,
    target_locale text DEFAULT ''::text NOT NULL,
    status text DEFAULT 'unknown'::text NOT NULL,
    previous_source text DEFAULT ''::text NOT NULL,
    next_source text DEFAULT ''::text NOT NULL,
    source_hash text GENERATED ALWAYS AS (md5(lower(source_text))) STORED NOT NULL,
    context_hash text GENERATED ALWAYS AS (md5(((((lower(source_text) || '|'::text) || lower(COALESCE(previous_source, ''::text))) || '|'::text) || lower(COALESCE(next_source, ''::text))))) STORED NOT NULL,
    project text DEFAULT ''::text NOT NULL,
    domain text DEFAULT ''::text NOT NULL,
    usage_count integer DEFAULT 0 NOT NULL,
    created_at timestamp with time zone DEFAULT now() NOT NULL,
    updated_at timestamp with time zone DEFAULT now() NOT NULL,
    plural_variant text DEFAULT ''::text NOT NULL,
    plural_count integer,
    plural_category text DEFAULT ''::text NOT NULL,
    extensions jsonb DEFAULT '{}'::jsonb NOT NULL
)
PARTITION BY LIST (source_locale);

CREATE TABLE public.tu_default (
    id uuid DEFAULT gen_random_uuid() NOT NULL,
    unit_key text NOT NULL,
    source_text text NOT NULL,
    source_match_text text NOT NULL,
    placeholder_signature text NOT NULL,
    placeholder_index_version smallint DEFAULT 1 NOT NULL,
    target_text text,
    source_locale text NOT NULL,
    target_locale text DEFAULT ''::text NOT NULL,
    status text DEFAULT 'unknown'::text NOT NULL,
    previous_source text DEFAULT ''::text NOT NULL,
    next_source text DEFAULT ''::text NOT NULL,
    source_hash text GENERATED ALWAYS AS (md5(lower(source_text))) STORED NOT NULL,
    context_hash text GENERATED ALWAYS AS (md5(((((lower(source_text) || '|'::text) || lower(COALESCE(previous_source, ''::text))) || '|'::text) || lower(COALESCE(next_source, ''::text))))) STORED NOT NULL,
    project text DEFAULT ''::text NOT NULL,
    domain text DEFAULT ''::text NOT NULL,
    usage_count integer DEFAULT 0 NOT NULL,
    created_at timestamp with time zone DEFAULT now() NOT NULL,
    updated_at timestamp with time zone DEFAULT now() NOT NULL,
    plural_variant text DEFAULT ''::text NOT NULL,
    plural_count integer,
    plural_category text DEFAULT ''::text NOT NULL,
    extensions jsonb DEFAULT '{}'::jsonb NOT NULL
);

CREATE TABLE public.tu_empty_d41d8cd9 (
    id uuid DEFAULT gen_random_uuid() NOT NULL,
    unit_key text NOT NULL,
    source_text text NOT NULL,
    source_match_text text NOT NULL,
    placeholder_signature text NOT NULL,
    placeholder_index_version smallint DEFAULT 1 NOT NULL,
    target_text text,
    source_locale text NOT NULL,
    target_locale text DEFAULT ''::text NOT NULL,
    status text DEFAULT 'unknown'::text NOT NULL,
    previous_source text DEFAULT ''::text NOT NULL,
    next_source text DEFAULT ''::text NOT NULL,
    source_hash text GENERATED ALWAYS AS (md5(lower(source_text))) STORED NOT NULL,
    context_hash text GENERATED ALWAYS AS (md5(((((lower(source_text) || '|'::text) || lower(COALESCE(previous_source, ''::text))) || '|'::text) || lower(COALESCE(next_source, ''::text))))) STORED NOT NULL,
    project text DEFAULT ''::text NOT NULL,
    domain text DEFAULT ''::text NOT NULL,
    usage_count integer DEFAULT 0 NOT NULL,
    created_at timestamp with time zone DEFAULT now() NOT NULL,
    updated_at timestamp with time zone DEFAULT now() NOT NULL,
    plural_variant text DEFAULT ''::text NOT NULL,
    plural_count integer,
    plural_category text DEFAULT ''::text NOT NULL,
    extensions jsonb DEFAULT '{}'::jsonb NOT NULL
);

CREATE TABLE public.tu_en_9cfefed8 (
    id uuid DEFAULT gen_random_uuid() NOT NULL,
    unit_key text NOT NULL,
    source_text text NOT NULL,
    source_match_text text NOT NULL,
    placeholder_signature text NOT NULL,
    placeholder_index_version smallint DEFAULT 1 NOT NULL,
    target_text text,
    source_locale text NOT NULL,
    target_locale text DEFAULT ''::text NOT NULL,
    status text DEFAULT 'unknown'::text NOT NULL,
    previous_source text DEFAULT ''::text NOT NULL,
    next_source text DEFAULT ''::text NOT NULL,
    source_hash text GENERATED ALWAYS AS (md5(lower(source_text))) STORED NOT NULL,
    context_hash text GENERATED ALWAYS AS (md5(((((lower(source_text) || '|'::text) || lower(COALESCE(previous_source, ''::text))) || '|'::text) || lower(COALESCE(next_source, ''::text))))) STORED NOT NULL,
    project text DEFAULT ''::text NOT NULL,
    domain text DEFAULT ''::text NOT NULL,
    usage_count integer DEFAULT 0 NOT NULL,
    created_at timestamp with time zone DEFAULT now() NOT NULL,
    updated_at timestamp with time zone DEFAULT now() NOT NULL,
    plural_variant text DEFAULT ''::text NOT NULL,
    plural_count integer,
    plural_category text DEFAULT ''::text NOT NULL,
    extensions jsonb DEFAULT '{}'::jsonb NOT NULL
);

CREATE TABLE public.unit_comments (
    id uuid DEFAULT gen_random_uuid() NOT NULL,
    unit_id uuid NOT NULL,
    source_locale text NOT NULL,
    context text NOT NULL,
    "timestamp" text DEFAULT ''::text NOT NULL,
    context_key text DEFAULT ''::text NOT NULL,
    system text DEFAULT ''::text NOT NULL,
    project text DEFAULT ''::text NOT NULL,
    creator_id text DEFAULT ''::text NOT NULL,
    extensions jsonb DEFAULT '{}'::jsonb NOT NULL
);

CREATE TABLE public.unit_tags (
    unit_id uuid NOT NULL,
    source_locale text NOT NULL,
    tag_id text NOT NULL,
    tag_type text NOT NULL,
    "position" integer DEFAULT 0 NOT NULL,
    tag_order integer DEFAULT 0 NOT NULL,
    attribute_data text DEFAULT ''::text NOT NULL,
    pair_id text DEFAULT ''::text NOT NULL,
    original_name text DEFAULT ''::text NOT NULL,
    original_text text DEFAULT ''::text NOT NULL,
    attributes jsonb DEFAULT '{}'::jsonb NOT NULL,
    is_source boolean NOT NULL
);

ALTER TABLE ONLY public.translation_units ATTACH PARTITION public.tu_default DEFAULT;

ALTER TABLE ONLY public.translation_units ATTACH PARTITION public.tu_empty_d41d8cd9 FOR VALUES IN ('');

ALTER TABLE ONLY public.translation_units ATTACH PARTITION public.tu_en_9cfefed8 FOR VALUES IN ('en');

INSERT INTO public._pavix_meta (key, value) VALUES ('schema_version', '2');
INSERT INTO public._pavix_meta (key, value) VALUES ('created_at', '2026-12-13 13:04:16.223723+00');
INSERT INTO public._pavix_meta (key, value) VALUES ('partitioned', 'true');
INSERT INTO public._pavix_meta (key, value) VALUES ('partition:', 'tu_empty_d41d8cd9');
INSERT INTO public._pavix_meta (key, value) VALUES ('partition:en', 'tu_en_9cfefed8');

INSERT INTO public.segment_parts (unit_id, source_locale, is_source, "position", part_type, value) VALUES ('48f596e5-ae1a-43a5-9f97-d4c6ad995093', '', true, 0, 'code', 'pavix-ph-1');
INSERT INTO public.segment_parts (unit_id, source_locale, is_source, "position", part_type, value) VALUES ('48f596e5-ae1a-43a5-9f97-d4c6ad995093', '', true, 1, 'text', ' byte');
INSERT INTO public.segment_parts (unit_id, source_locale, is_source, "position", part_type, value) VALUES ('48f596e5-ae1a-43a5-9f97-d4c6ad995093', '', false, 0, 'code', 'pavix-ph-1');
INSERT INTO public.segment_parts (unit_id, source_locale, is_source, "position", part_type, value) VALUES ('48f596e5-ae1a-43a5-9f97-d4c6ad995093', '', false, 1, 'text', ' Byte');
INSERT INTO public.segment_parts (unit_id, source_locale, is_source, "position", part_type, value) VALUES ('15662076-cb2f-43da-8d83-6660b43513c4', '', true, 0, 'code', 'pavix-ph-1');
INSERT INTO public.segment_parts (unit_id, source_locale, is_source, "position", part_type, value) VALUES ('15662076-cb2f-43da-8d83-6660b43513c4', '', true, 1, 'text', ' bytes');
INSERT INTO public.segment_parts (unit_id, source_locale, is_source, "position", part_type, value) VALUES ('15662076-cb2f-43da-8d83-6660b43513c4', '', false, 0, 'code', 'pavix-ph-1');
INSERT INTO public.segment_parts (unit_id, source_locale, is_source, "position", part_type, value) VALUES ('15662076-cb2f-43da-8d83-6660b43513c4', '', false, 1, 'text', ' Bytes');
INSERT INTO public.segment_parts (unit_id, source_locale, is_source, "position", part_type, value) VALUES ('23a8186a-a4f1-43cd-90d5-4152239a5cd2', '', true, 0, 'text', 'Error reading file ');
INSERT INTO public.segment_parts (unit_id, source_locale, is_source, "position", part_type, value) VALUES ('23a8186a-a4f1-43cd-90d5-4152239a5cd2', '', true, 1, 'code', 'pavix-ph-1');
INSERT INTO public.segment_parts (unit_id, source_locale, is_source, "position", part_type, value) VALUES ('23a8186a-a4f1-43cd-90d5-4152239a5cd2', '', true, 2, 'text', ': ');
INSERT INTO public.segment_parts (unit_id, source_locale, is_source, "position", part_type, value) VALUES ('23a8186a-a4f1-43cd-90d5-4152239a5cd2', '', true, 3, 'code', 'pavix-ph-2');
INSERT INTO public.segment_parts (unit_id, source_locale, is_source, "position", part_type, value) VALUES ('23a8186a-a4f1-43cd-90d5-4152239a5cd2', '', false, 0, 'text', 'Fehler beim Lesen der Datei ');
INSERT INTO public.segment_parts (unit_id, source_locale, is_source, "position", part_type, value) VALUES ('23a8186a-a4f1-43cd-90d5-4152239a5cd2', '', false, 1, 'code', 'pavix-ph-1');
INSERT INTO public.segment_parts (unit_id, source_locale, is_source, "position", part_type, value) VALUES ('23a8186a-a4f1-43cd-90d5-4152239a5cd2', '', false, 2, 'text', ': ');
INSERT INTO public.segment_parts (unit_id, source_locale, is_source, "position", part_type, value) VALUES ('23a8186a-a4f1-43cd-90d5-4152239a5cd2', '', false, 3, 'code', 'pavix-ph-2');

INSERT INTO public.tu_empty_d41d8cd9 (id, unit_key, source_text, source_match_text, placeholder_signature, placeholder_index_version, target_text, source_locale, target_locale, status, previous_source, next_source, project, domain, usage_count, created_at, updated_at, plural_variant, plural_count, plural_category, extensions) VALUES ('48f596e5-ae1a-43a5-9f97-d4c6ad995093', '%s byte', '{PAVIX_P1} byte', 'pavix:brace:0:value:any byte', 'v1|brace:0:value:any', 1, '{PAVIX_P1} Byte', '', 'de', 'translated', '', '', '', '', 0, '2026-12-13 13:04:16.275473+00', '2026-12-13 13:04:16.275473+00', '%s bytes', NULL, 'one', '{"flags": "c-format", "po_msgid": "%s byte", "gettext_index": "0", "po_entry_index": "0", "po_msgid_plural": "%s bytes", "_pavix_plural_present": true, "_pavix_plural_extensions": {"gettext_index": "0"}}');
INSERT INTO public.tu_empty_d41d8cd9 (id, unit_key, source_text, source_match_text, placeholder_signature, placeholder_index_version, target_text, source_locale, target_locale, status, previous_source, next_source, project, domain, usage_count, created_at, updated_at, plural_variant, plural_count, plural_category, extensions) VALUES ('15662076-cb2f-43da-8d83-6660b43513c4', '%s byte[1]', '{PAVIX_P1} bytes', 'pavix:brace:0:value:any bytes', 'v1|brace:0:value:any', 1, '{PAVIX_P1} Bytes', '', 'de', 'translated', '', '', '', '', 0, '2026-12-13 13:04:16.275473+00', '2026-12-13 13:04:16.275473+00', '%s bytes', NULL, 'other', '{"flags": "c-format", "po_msgid": "%s byte", "gettext_index": "1", "po_entry_index": "0", "po_msgid_plural": "%s bytes", "_pavix_plural_present": true, "_pavix_plural_extensions": {"gettext_index": "1"}}');
INSERT INTO public.tu_empty_d41d8cd9 (id, unit_key, source_text, source_match_text, placeholder_signature, placeholder_index_version, target_text, source_locale, target_locale, status, previous_source, next_source, project, domain, usage_count, created_at, updated_at, plural_variant, plural_count, plural_category, extensions) VALUES ('59a4ca5c-6135-4fd3-8d3e-27424d52fbca', 'po-2', 'Mar', 'mar', 'v1|', 1, 'Mär', '', 'de', 'translated', '', '', '', '', 0, '2026-12-13 13:04:16.275473+00', '2026-12-13 13:04:16.275473+00', '', NULL, '', '{"po_msgid": "Mar", "po_msgctxt": "abbreviated month name", "po_entry_index": "2"}');
INSERT INTO public.tu_empty_d41d8cd9 (id, unit_key, source_text, source_match_text, placeholder_signature, placeholder_index_version, target_text, source_locale, target_locale, status, previous_source, next_source, project, domain, usage_count, created_at, updated_at, plural_variant, plural_count, plural_category, extensions) VALUES ('515458fd-770a-4b19-966b-3071b3699eaa', 'Eb', 'Eb', 'eb', 'v1|', 1, 'EB', '', 'de', 'translated', '', '', '', '', 0, '2026-12-13 13:04:16.275473+00', '2026-12-13 13:04:16.275473+00', '', NULL, '', '{"po_msgid": "Eb", "po_entry_index": "4"}');
INSERT INTO public.tu_empty_d41d8cd9 (id, unit_key, source_text, source_match_text, placeholder_signature, placeholder_index_version, target_text, source_locale, target_locale, status, previous_source, next_source, project, domain, usage_count, created_at, updated_at, plural_variant, plural_count, plural_category, extensions) VALUES ('23a8186a-a4f1-43cd-90d5-4152239a5cd2', 'Error reading file %s: %s', 'Error reading file {PAVIX_P1}: {PAVIX_P2}', 'error reading file pavix:brace:0:value:any: pavix:brace:1:value:any', 'v1|brace:0:value:any;brace:1:value:any', 1, 'Fehler beim Lesen der Datei {PAVIX_P1}: {PAVIX_P2}', '', 'de', 'translated', '', '', '', '', 0, '2026-12-13 13:04:16.275473+00', '2026-12-13 13:04:16.275473+00', '', NULL, '', '{"flags": "c-format", "po_msgid": "Error reading file %s: %s", "po_entry_index": "6"}');
INSERT INTO public.tu_empty_d41d8cd9 (id, unit_key, source_text, source_match_text, placeholder_signature, placeholder_index_version, target_text, source_locale, target_locale, status, previous_source, next_source, project, domain, usage_count, created_at, updated_at, plural_variant, plural_count, plural_category, extensions) VALUES ('92666c8d-e1a4-4b67-85ce-737d1f5c38cd', 'Untranslated', 'Untranslated', 'untranslated', 'v1|', 1, NULL, '', 'de', 'new', '', '', '', '', 0, '2026-12-13 13:04:16.275473+00', '2026-12-13 13:04:16.275473+00', '', NULL, '', '{"po_msgid": "Untranslated", "po_entry_index": "7"}');

INSERT INTO public.tu_en_9cfefed8 (id, unit_key, source_text, source_match_text, placeholder_signature, placeholder_index_version, target_text, source_locale, target_locale, status, previous_source, next_source, project, domain, usage_count, created_at, updated_at, plural_variant, plural_count, plural_category, extensions) VALUES ('f39a78ff-b5f7-4c76-8986-64bdcca1304b', 'k1', 'Hello', 'hello', 'v1|', 1, 'Hallo', 'en', 'de', 'unknown', 'b|c', 'd', '', '', 0, '2026-12-13 13:04:16.317843+00', '2026-12-13 13:04:16.317843+00', '', NULL, '', '{}');
INSERT INTO public.tu_en_9cfefed8 (id, unit_key, source_text, source_match_text, placeholder_signature, placeholder_index_version, target_text, source_locale, target_locale, status, previous_source, next_source, project, domain, usage_count, created_at, updated_at, plural_variant, plural_count, plural_category, extensions) VALUES ('1216c922-33be-47b6-9c56-728febb96c49', 'k3', 'Open', 'open', 'v1|', 1, NULL, 'en', 'de', 'unknown', '', '', '', '', 0, '2026-12-13 13:04:16.317843+00', '2026-12-13 13:04:16.317843+00', '', NULL, '', '{}');

INSERT INTO public.unit_tags (unit_id, source_locale, tag_id, tag_type, "position", tag_order, attribute_data, pair_id, original_name, original_text, attributes, is_source) VALUES ('48f596e5-ae1a-43a5-9f97-d4c6ad995093', '', 'pavix-ph-1', 'placeholder.standalone', 0, 0, '', '', '', '%s', '{"pavix.placeholder.key": "@0", "pavix.placeholder.kind": "runtime", "pavix.placeholder.role": "value", "pavix.placeholder.token": "{PAVIX_P1}", "pavix.placeholder.syntax": "c-printf", "pavix.placeholder.sequence": "1", "pavix.placeholder.value_type": "string"}', true);
INSERT INTO public.unit_tags (unit_id, source_locale, tag_id, tag_type, "position", tag_order, attribute_data, pair_id, original_name, original_text, attributes, is_source) VALUES ('48f596e5-ae1a-43a5-9f97-d4c6ad995093', '', 'pavix-ph-1', 'placeholder.standalone', 0, 0, '', '', '', '%s', '{"pavix.placeholder.key": "@0", "pavix.placeholder.kind": "runtime", "pavix.placeholder.role": "value", "pavix.placeholder.token": "{PAVIX_P1}", "pavix.placeholder.syntax": "c-printf", "pavix.placeholder.sequence": "1", "pavix.placeholder.value_type": "string"}', false);
INSERT INTO public.unit_tags (unit_id, source_locale, tag_id, tag_type, "position", tag_order, attribute_data, pair_id, original_name, original_text, attributes, is_source) VALUES ('15662076-cb2f-43da-8d83-6660b43513c4', '', 'pavix-ph-1', 'placeholder.standalone', 0, 0, '', '', '', '%s', '{"pavix.placeholder.key": "@0", "pavix.placeholder.kind": "runtime", "pavix.placeholder.role": "value", "pavix.placeholder.token": "{PAVIX_P1}", "pavix.placeholder.syntax": "c-printf", "pavix.placeholder.sequence": "1", "pavix.placeholder.value_type": "string"}', true);
INSERT INTO public.unit_tags (unit_id, source_locale, tag_id, tag_type, "position", tag_order, attribute_data, pair_id, original_name, original_text, attributes, is_source) VALUES ('15662076-cb2f-43da-8d83-6660b43513c4', '', 'pavix-ph-1', 'placeholder.standalone', 0, 0, '', '', '', '%s', '{"pavix.placeholder.key": "@0", "pavix.placeholder.kind": "runtime", "pavix.placeholder.role": "value", "pavix.placeholder.token": "{PAVIX_P1}", "pavix.placeholder.syntax": "c-printf", "pavix.placeholder.sequence": "1", "pavix.placeholder.value_type": "string"}', false);
INSERT INTO public.unit_tags (unit_id, source_locale, tag_id, tag_type, "position", tag_order, attribute_data, pair_id, original_name, original_text, attributes, is_source) VALUES ('23a8186a-a4f1-43cd-90d5-4152239a5cd2', '', 'pavix-ph-1', 'placeholder.standalone', 19, 0, '', '', '', '%s', '{"pavix.placeholder.key": "@0", "pavix.placeholder.kind": "runtime", "pavix.placeholder.role": "value", "pavix.placeholder.token": "{PAVIX_P1}", "pavix.placeholder.syntax": "c-printf", "pavix.placeholder.sequence": "1", "pavix.placeholder.value_type": "string"}', true);
INSERT INTO public.unit_tags (unit_id, source_locale, tag_id, tag_type, "position", tag_order, attribute_data, pair_id, original_name, original_text, attributes, is_source) VALUES ('23a8186a-a4f1-43cd-90d5-4152239a5cd2', '', 'pavix-ph-2', 'placeholder.standalone', 23, 1, '', '', '', '%s', '{"pavix.placeholder.key": "@1", "pavix.placeholder.kind": "runtime", "pavix.placeholder.role": "value", "pavix.placeholder.token": "{PAVIX_P2}", "pavix.placeholder.syntax": "c-printf", "pavix.placeholder.sequence": "2", "pavix.placeholder.value_type": "string"}', true);
INSERT INTO public.unit_tags (unit_id, source_locale, tag_id, tag_type, "position", tag_order, attribute_data, pair_id, original_name, original_text, attributes, is_source) VALUES ('23a8186a-a4f1-43cd-90d5-4152239a5cd2', '', 'pavix-ph-1', 'placeholder.standalone', 28, 0, '', '', '', '%s', '{"pavix.placeholder.key": "@0", "pavix.placeholder.kind": "runtime", "pavix.placeholder.role": "value", "pavix.placeholder.token": "{PAVIX_P1}", "pavix.placeholder.syntax": "c-printf", "pavix.placeholder.sequence": "1", "pavix.placeholder.value_type": "string"}', false);
INSERT INTO public.unit_tags (unit_id, source_locale, tag_id, tag_type, "position", tag_order, attribute_data, pair_id, original_name, original_text, attributes, is_source) VALUES ('23a8186a-a4f1-43cd-90d5-4152239a5cd2', '', 'pavix-ph-2', 'placeholder.standalone', 32, 1, '', '', '', '%s', '{"pavix.placeholder.key": "@1", "pavix.placeholder.kind": "runtime", "pavix.placeholder.role": "value", "pavix.placeholder.token": "{PAVIX_P2}", "pavix.placeholder.syntax": "c-printf", "pavix.placeholder.sequence": "2", "pavix.placeholder.value_type": "string"}', false);

ALTER TABLE ONLY public._pavix_meta
    ADD CONSTRAINT _pavix_meta_pkey PRIMARY KEY (key);

ALTER TABLE ONLY public.translation_units
    ADD CONSTRAINT pk_translation_units PRIMARY KEY (id, source_locale);

ALTER TABLE ONLY public.segment_parts
    ADD CONSTRAINT segment_parts_pkey PRIMARY KEY (unit_id, source_locale, is_source, "position");

ALTER TABLE ONLY public.tu_default
    ADD CONSTRAINT tu_default_pkey PRIMARY KEY (id, source_locale);

ALTER TABLE ONLY public.translation_units
    ADD CONSTRAINT uq_translation_units_dedup UNIQUE (source_hash, target_text, source_locale, target_locale, context_hash);

ALTER TABLE ONLY public.tu_default
    ADD CONSTRAINT tu_default_source_hash_target_text_source_locale_target_loc_key UNIQUE (source_hash, target_text, source_locale, target_locale, context_hash);

ALTER TABLE ONLY public.tu_empty_d41d8cd9
    ADD CONSTRAINT tu_empty_d41d8cd9_pkey PRIMARY KEY (id, source_locale);

ALTER TABLE ONLY public.tu_empty_d41d8cd9
    ADD CONSTRAINT tu_empty_d41d8cd9_source_hash_target_text_source_locale_tar_key UNIQUE (source_hash, target_text, source_locale, target_locale, context_hash);

ALTER TABLE ONLY public.tu_en_9cfefed8
    ADD CONSTRAINT tu_en_9cfefed8_pkey PRIMARY KEY (id, source_locale);

ALTER TABLE ONLY public.tu_en_9cfefed8
    ADD CONSTRAINT tu_en_9cfefed8_source_hash_target_text_source_locale_target_key UNIQUE (source_hash, target_text, source_locale, target_locale, context_hash);

ALTER TABLE ONLY public.unit_comments
    ADD CONSTRAINT unit_comments_pkey PRIMARY KEY (id);

ALTER TABLE ONLY public.unit_tags
    ADD CONSTRAINT unit_tags_pkey PRIMARY KEY (unit_id, source_locale, tag_id, is_source);

CREATE INDEX idx_segment_parts_unit ON public.segment_parts USING btree (unit_id, source_locale);

CREATE INDEX idx_tu_domain ON ONLY public.translation_units USING btree (domain) WHERE (domain <> ''::text);

CREATE INDEX idx_tu_ice ON ONLY public.translation_units USING btree (source_hash, context_hash);

CREATE INDEX idx_tu_locale ON ONLY public.translation_units USING btree (source_locale, target_locale);

CREATE INDEX idx_tu_match_exact ON ONLY public.translation_units USING btree (md5(source_match_text), placeholder_signature, source_locale, target_locale);

CREATE INDEX idx_tu_match_ice ON ONLY public.translation_units USING btree (md5(source_match_text), md5(((((source_match_text || '|'::text) || lower(previous_source)) || '|'::text) || lower(next_source))), placeholder_signature, source_locale, target_locale);

CREATE INDEX idx_tu_match_source_trgm ON ONLY public.translation_units USING gin (source_match_text public.gin_trgm_ops);

CREATE INDEX idx_tu_placeholder_reindex ON ONLY public.translation_units USING btree (placeholder_index_version, source_locale, id) WHERE (placeholder_index_version < 1);

CREATE INDEX idx_tu_project ON ONLY public.translation_units USING btree (project) WHERE (project <> ''::text);

CREATE INDEX idx_tu_source_hash ON ONLY public.translation_units USING btree (source_hash);

CREATE INDEX idx_tu_source_trgm ON ONLY public.translation_units USING gin (source_text public.gin_trgm_ops);

CREATE INDEX idx_unit_comments_unit ON public.unit_comments USING btree (unit_id, source_locale);

CREATE INDEX idx_unit_tags_unit ON public.unit_tags USING btree (unit_id, source_locale);

CREATE INDEX tu_default_domain_idx ON public.tu_default USING btree (domain) WHERE (domain <> ''::text);

CREATE INDEX tu_default_md5_md51_placeholder_signature_source_locale_tar_idx ON public.tu_default USING btree (md5(source_match_text), md5(((((source_match_text || '|'::text) || lower(previous_source)) || '|'::text) || lower(next_source))), placeholder_signature, source_locale, target_locale);

CREATE INDEX tu_default_md5_placeholder_signature_source_locale_target_l_idx ON public.tu_default USING btree (md5(source_match_text), placeholder_signature, source_locale, target_locale);

CREATE INDEX tu_default_placeholder_index_version_source_locale_id_idx ON public.tu_default USING btree (placeholder_index_version, source_locale, id) WHERE (placeholder_index_version < 1);

CREATE INDEX tu_default_project_idx ON public.tu_default USING btree (project) WHERE (project <> ''::text);

CREATE INDEX tu_default_source_hash_context_hash_idx ON public.tu_default USING btree (source_hash, context_hash);

CREATE INDEX tu_default_source_hash_idx ON public.tu_default USING btree (source_hash);

CREATE INDEX tu_default_source_locale_target_locale_idx ON public.tu_default USING btree (source_locale, target_locale);

CREATE INDEX tu_default_source_match_text_idx ON public.tu_default USING gin (source_match_text public.gin_trgm_ops);

CREATE INDEX tu_default_source_text_idx ON public.tu_default USING gin (source_text public.gin_trgm_ops);

CREATE INDEX tu_empty_d41d8cd9_domain_idx ON public.tu_empty_d41d8cd9 USING btree (domain) WHERE (domain <> ''::text);

CREATE INDEX tu_empty_d41d8cd9_md5_md51_placeholder_signature_source_loc_idx ON public.tu_empty_d41d8cd9 USING btree (md5(source_match_text), md5(((((source_match_text || '|'::text) || lower(previous_source)) || '|'::text) || lower(next_source))), placeholder_signature, source_locale, target_locale);

CREATE INDEX tu_empty_d41d8cd9_md5_placeholder_signature_source_locale_t_idx ON public.tu_empty_d41d8cd9 USING btree (md5(source_match_text), placeholder_signature, source_locale, target_locale);

CREATE INDEX tu_empty_d41d8cd9_placeholder_index_version_source_locale_i_idx ON public.tu_empty_d41d8cd9 USING btree (placeholder_index_version, source_locale, id) WHERE (placeholder_index_version < 1);

CREATE INDEX tu_empty_d41d8cd9_project_idx ON public.tu_empty_d41d8cd9 USING btree (project) WHERE (project <> ''::text);

CREATE INDEX tu_empty_d41d8cd9_source_hash_context_hash_idx ON public.tu_empty_d41d8cd9 USING btree (source_hash, context_hash);

CREATE INDEX tu_empty_d41d8cd9_source_hash_idx ON public.tu_empty_d41d8cd9 USING btree (source_hash);

CREATE INDEX tu_empty_d41d8cd9_source_locale_target_locale_idx ON public.tu_empty_d41d8cd9 USING btree (source_locale, target_locale);

CREATE INDEX tu_empty_d41d8cd9_source_match_text_idx ON public.tu_empty_d41d8cd9 USING gin (source_match_text public.gin_trgm_ops);

CREATE INDEX tu_empty_d41d8cd9_source_text_idx ON public.tu_empty_d41d8cd9 USING gin (source_text public.gin_trgm_ops);

CREATE INDEX tu_en_9cfefed8_domain_idx ON public.tu_en_9cfefed8 USING btree (domain) WHERE (domain <> ''::text);

CREATE INDEX tu_en_9cfefed8_md5_md51_placeholder_signature_source_locale_idx ON public.tu_en_9cfefed8 USING btree (md5(source_match_text), md5(((((source_match_text || '|'::text) || lower(previous_source)) || '|'::text) || lower(next_source))), placeholder_signature, source_locale, target_locale);

CREATE INDEX tu_en_9cfefed8_md5_placeholder_signature_source_locale_targ_idx ON public.tu_en_9cfefed8 USING btree (md5(source_match_text), placeholder_signature, source_locale, target_locale);

CREATE INDEX tu_en_9cfefed8_placeholder_index_version_source_locale_id_idx ON public.tu_en_9cfefed8 USING btree (placeholder_index_version, source_locale, id) WHERE (placeholder_index_version < 1);

CREATE INDEX tu_en_9cfefed8_project_idx ON public.tu_en_9cfefed8 USING btree (project) WHERE (project <> ''::text);

CREATE INDEX tu_en_9cfefed8_source_hash_context_hash_idx ON public.tu_en_9cfefed8 USING btree (source_hash, context_hash);

CREATE INDEX tu_en_9cfefed8_source_hash_idx ON public.tu_en_9cfefed8 USING btree (source_hash);

CREATE INDEX tu_en_9cfefed8_source_locale_target_locale_idx ON public.tu_en_9cfefed8 USING btree (source_locale, target_locale);

CREATE INDEX tu_en_9cfefed8_source_match_text_idx ON public.tu_en_9cfefed8 USING gin (source_match_text public.gin_trgm_ops);

CREATE INDEX tu_en_9cfefed8_source_text_idx ON public.tu_en_9cfefed8 USING gin (source_text public.gin_trgm_ops);

ALTER INDEX public.idx_tu_domain ATTACH PARTITION public.tu_default_domain_idx;

ALTER INDEX public.idx_tu_match_ice ATTACH PARTITION public.tu_default_md5_md51_placeholder_signature_source_locale_tar_idx;

ALTER INDEX public.idx_tu_match_exact ATTACH PARTITION public.tu_default_md5_placeholder_signature_source_locale_target_l_idx;

ALTER INDEX public.pk_translation_units ATTACH PARTITION public.tu_default_pkey;

ALTER INDEX public.idx_tu_placeholder_reindex ATTACH PARTITION public.tu_default_placeholder_index_version_source_locale_id_idx;

ALTER INDEX public.idx_tu_project ATTACH PARTITION public.tu_default_project_idx;

ALTER INDEX public.idx_tu_ice ATTACH PARTITION public.tu_default_source_hash_context_hash_idx;

ALTER INDEX public.idx_tu_source_hash ATTACH PARTITION public.tu_default_source_hash_idx;

ALTER INDEX public.uq_translation_units_dedup ATTACH PARTITION public.tu_default_source_hash_target_text_source_locale_target_loc_key;

ALTER INDEX public.idx_tu_locale ATTACH PARTITION public.tu_default_source_locale_target_locale_idx;

ALTER INDEX public.idx_tu_match_source_trgm ATTACH PARTITION public.tu_default_source_match_text_idx;

ALTER INDEX public.idx_tu_source_trgm ATTACH PARTITION public.tu_default_source_text_idx;

ALTER INDEX public.idx_tu_domain ATTACH PARTITION public.tu_empty_d41d8cd9_domain_idx;

ALTER INDEX public.idx_tu_match_ice ATTACH PARTITION public.tu_empty_d41d8cd9_md5_md51_placeholder_signature_source_loc_idx;

ALTER INDEX public.idx_tu_match_exact ATTACH PARTITION public.tu_empty_d41d8cd9_md5_placeholder_signature_source_locale_t_idx;

ALTER INDEX public.pk_translation_units ATTACH PARTITION public.tu_empty_d41d8cd9_pkey;

ALTER INDEX public.idx_tu_placeholder_reindex ATTACH PARTITION public.tu_empty_d41d8cd9_placeholder_index_version_source_locale_i_idx;

ALTER INDEX public.idx_tu_project ATTACH PARTITION public.tu_empty_d41d8cd9_project_idx;

ALTER INDEX public.idx_tu_ice ATTACH PARTITION public.tu_empty_d41d8cd9_source_hash_context_hash_idx;

ALTER INDEX public.idx_tu_source_hash ATTACH PARTITION public.tu_empty_d41d8cd9_source_hash_idx;

ALTER INDEX public.uq_translation_units_dedup ATTACH PARTITION public.tu_empty_d41d8cd9_source_hash_target_text_source_locale_tar_key;

ALTER INDEX public.idx_tu_locale ATTACH PARTITION public.tu_empty_d41d8cd9_source_locale_target_locale_idx;

ALTER INDEX public.idx_tu_match_source_trgm ATTACH PARTITION public.tu_empty_d41d8cd9_source_match_text_idx;

ALTER INDEX public.idx_tu_source_trgm ATTACH PARTITION public.tu_empty_d41d8cd9_source_text_idx;

ALTER INDEX public.idx_tu_domain ATTACH PARTITION public.tu_en_9cfefed8_domain_idx;

ALTER INDEX public.idx_tu_match_ice ATTACH PARTITION public.tu_en_9cfefed8_md5_md51_placeholder_signature_source_locale_idx;

ALTER INDEX public.idx_tu_match_exact ATTACH PARTITION public.tu_en_9cfefed8_md5_placeholder_signature_source_locale_targ_idx;

ALTER INDEX public.pk_translation_units ATTACH PARTITION public.tu_en_9cfefed8_pkey;

ALTER INDEX public.idx_tu_placeholder_reindex ATTACH PARTITION public.tu_en_9cfefed8_placeholder_index_version_source_locale_id_idx;

ALTER INDEX public.idx_tu_project ATTACH PARTITION public.tu_en_9cfefed8_project_idx;

ALTER INDEX public.idx_tu_ice ATTACH PARTITION public.tu_en_9cfefed8_source_hash_context_hash_idx;

ALTER INDEX public.idx_tu_source_hash ATTACH PARTITION public.tu_en_9cfefed8_source_hash_idx;

ALTER INDEX public.uq_translation_units_dedup ATTACH PARTITION public.tu_en_9cfefed8_source_hash_target_text_source_locale_target_key;

ALTER INDEX public.idx_tu_locale ATTACH PARTITION public.tu_en_9cfefed8_source_locale_target_locale_idx;

ALTER INDEX public.idx_tu_match_source_trgm ATTACH PARTITION public.tu_en_9cfefed8_source_match_text_idx;

ALTER INDEX public.idx_tu_source_trgm ATTACH PARTITION public.tu_en_9cfefed8_source_text_idx;

ALTER TABLE ONLY public.segment_parts
    ADD CONSTRAINT segment_parts_unit_id_source_locale_fkey FOREIGN KEY (unit_id, source_locale) REFERENCES public.translation_units(id, source_locale) ON DELETE CASCADE;

ALTER TABLE ONLY public.unit_comments
    ADD CONSTRAINT unit_comments_unit_id_source_locale_fkey FOREIGN KEY (unit_id, source_locale) REFERENCES public.translation_units(id, source_locale) ON DELETE CASCADE;

ALTER TABLE ONLY public.unit_tags
    ADD CONSTRAINT unit_tags_unit_id_source_locale_fkey FOREIGN KEY (unit_id, source_locale) REFERENCES public.translation_units(id, source_locale) ON DELETE CASCADE;

